// The stand-in's text conversions on Linux, for the native tests and
// hamlogtool: iconv's CP932 table.
#include "files/Converter.h"

#include <cerrno>
#include <stdexcept>

#include <iconv.h>

#include "files/Encoding.h"

namespace hamlog {
namespace {

// A Converter over one iconv descriptor. The descriptor carries shift state, so convert resets it
// on every call; copying is deleted because two copies would close the same descriptor.
class IconvConverter final : public Converter {
public:
    IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        // iconv_open reports failure as (iconv_t)-1, not as a null handle.
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between UTF-8 and CP932");
    }
    ~IconvConverter() override { iconv_close(handle_); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    std::optional<std::string> convert(std::string_view input) const override
    {
        std::string output;
        // A call with null input returns the descriptor to its initial state, so an earlier failed
        // conversion cannot affect this one.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[1024];
        // Output is drained through a 1024-byte buffer. E2BIG only means the buffer filled, so the
        // loop keeps going; any other error, such as an invalid or incomplete sequence, yields
        // nullopt and drops what was already converted.
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
                return std::nullopt;
        }
        return output;
    }

private:
    iconv_t handle_;
};

} // namespace

// The target encoding is named first and the source second, as iconv_open takes them.
std::unique_ptr<Converter> makeSjisToUtf8() { return std::make_unique<IconvConverter>("UTF-8", "CP932"); }
std::unique_ptr<Converter> makeUtf8ToSjis() { return std::make_unique<IconvConverter>("CP932", "UTF-8"); }

std::filesystem::path sjisPath(std::string_view sjis)
{
    // Linux names are UTF-8; bytes that do not convert are taken as they are.
    if (const auto utf8 = makeSjisToUtf8()->convert(sjis))
        return std::filesystem::path(*utf8);
    return std::filesystem::path(std::string(sjis));
}

} // namespace hamlog
