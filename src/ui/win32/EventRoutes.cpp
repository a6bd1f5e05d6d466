/*
 * Routes sit in a vector searched linearly, either by window handle or by control ID. Each handle
 * has at most one route, because add drops any earlier route first.
 */
#include "ui/win32/EventRoutes.h"

#include <algorithm>

namespace tokoroya::ui::win32 {

void EventRoutes::add(HWND control, EventTarget& target)
{
    // Removing first makes re-adding a handle replace its target, rather than leave a stale route
    // that find would reach first.
    remove(control);
    routes_.push_back(Route{control, &target});
}

void EventRoutes::remove(HWND control)
{
    std::erase_if(routes_, [control](const Route& route) { return route.control == control; });
}

EventTarget* EventRoutes::find(HWND control) const
{
    const auto found =
        std::find_if(routes_.begin(), routes_.end(), [control](const Route& route) { return route.control == control; });
    return found == routes_.end() ? nullptr : found->target;
}

EventTarget* EventRoutes::findById(UINT_PTR id) const
{
    const auto found = std::find_if(routes_.begin(), routes_.end(), [id](const Route& route) {
        // The ID is read from each window at lookup time, and the first matching route wins, so
        // two controls with one ID resolve to the one added earlier.
        return static_cast<UINT_PTR>(GetDlgCtrlID(route.control)) == id;
    });
    return found == routes_.end() ? nullptr : found->target;
}

void EventRoutes::forEach(const std::function<void(EventTarget&)>& action) const
{
    for (const Route& route : routes_)
        action(*route.target);
}

} // namespace tokoroya::ui::win32
