/*
 * Builds every page by joining plain string pieces. The address and no-record pages share a head,
 * the search-condition table and a foot. The busy and maintenance pages have no search condition,
 * so they never carry a callsign. The 500 page uses none of the shared parts.
 */
#include "licence/StandinPages.h"

namespace tokoroya::standin {
namespace {

// The callsign is echoed as it came in the request, unescaped, as the page
// reader looks for it byte for byte.

std::string pageHead()
{
    // The #e5f5eb header cell here is the first of the cells that share the address cell's colour,
    // so it comes before the address on every page.
    return "<!DOCTYPE html>\n"
           "<html lang=\"ja\">\n"
           "<head>\n"
           "<meta charset=\"UTF-8\">\n"
           "<title>無線局等情報検索 | 電波利用ホームページ</title>\n"
           "<link rel=\"stylesheet\" href=\"/musen/css/common.css\">\n"
           "</head>\n"
           "<body>\n"
           "<table class=\"pageHeader\" width=\"100%\" cellpadding=\"2\">\n"
           "  <tr>\n"
           "    <td bgcolor=\"#e5f5eb\">電波利用ホームページ<br>無線局等情報検索</td>\n"
           "    <td align=\"right\"><a href=\"/musen/\">検索画面へ戻る</a></td>\n"
           "  </tr>\n"
           "</table>\n";
}

std::string pageFoot()
{
    return "<hr>\n"
           "<p class=\"note\">※ 掲載している情報は、免許人から提出された申請書等の内容に基づいています。</p>\n"
           "<table class=\"pageFooter\" width=\"100%\">\n"
           "  <tr><td><a href=\"/musen/help.html\">ご利用にあたって</a></td>"
           "<td align=\"right\">Copyright (C) Tokoroya stand-in</td></tr>\n"
           "</table>\n"
           "</body>\n"
           "</html>\n";
}

// Shows the callsign bare in a plain cell; only addressPage adds it again in full-width
// parentheses.
std::string searchCondition(std::string_view callsign)
{
    return "<h1>無線局等情報検索（検索結果）</h1>\n"
           "<table class=\"condition\" border=\"1\">\n"
           "  <tr><th>無線局の種類</th><td>アマチュア局</td></tr>\n"
           "  <tr><th>識別信号</th><td>" + std::string(callsign) + "</td></tr>\n"
           "</table>\n";
}

} // namespace

// The address sits on its own line, between six spaces and <br>. The holder cell and the licence
// date are fixed text, the same for every callsign.
std::string addressPage(std::string_view callsign, std::string_view address)
{
    return pageHead() + searchCondition(callsign) +
           "<p>検索結果は1件です。</p>\n"
           "<table class=\"result\" border=\"1\" cellspacing=\"0\">\n"
           "  <tr>\n"
           "    <th bgcolor=\"#c0e0cc\">免許人名称</th>\n"
           "    <th bgcolor=\"#c0e0cc\">識別信号</th>\n"
           "    <th bgcolor=\"#c0e0cc\">無線局の種類</th>\n"
           "  </tr>\n"
           "  <tr>\n"
           "    <td>（個人のため非公開）</td>\n"
           "    <td>（" + std::string(callsign) + "）</td>\n"
           "    <td>アマチュア局</td>\n"
           "  </tr>\n"
           "  <tr>\n"
           "    <th>常置場所</th>\n"
           "    <td bgcolor=\"#e5f5eb\">\n"
           "      " + std::string(address) + "<br>\n"
           "      <span class=\"small\">（移動しない局）</span>\n"
           "    </td>\n"
           "  </tr>\n"
           "  <tr>\n"
           "    <th>免許の年月日</th>\n"
           "    <td bgcolor=\"#e5f5eb\">2021年4月1日<br></td>\n"
           "  </tr>\n"
           "</table>\n" +
           pageFoot();
}

std::string noRecordPage(std::string_view callsign)
{
    return pageHead() + searchCondition(callsign) +
           "<p class=\"message\">検索結果が0件です。検索条件を変えて、もう一度検索してください。</p>\n" +
           pageFoot();
}

std::string busyPage()
{
    return pageHead() +
           "<p class=\"message\">ただいま混み合っておりますので、しばらくしてからアクセスしてください。</p>\n" +
           pageFoot();
}

std::string maintenancePage()
{
    return pageHead() +
           "<p class=\"message\">ただいまシステムメンテナンスのため、サービスを停止しております。</p>\n" +
           pageFoot();
}

// Plain English error markup with none of the service's head, foot or markers, so nothing in it
// reads as a result, busy or maintenance page.
std::string serverErrorPage()
{
    return "<!DOCTYPE html>\n"
           "<html><head><title>500 Internal Server Error</title></head>\n"
           "<body><h1>Internal Server Error</h1>\n"
           "<p>The server encountered an internal error and was unable to complete your request.</p>\n"
           "</body></html>\n";
}

} // namespace tokoroya::standin
