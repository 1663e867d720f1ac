#include "session/records/Activities.h"

#include <algorithm>

const TActivity* TActivities::GetActivityByWindowsId(int windowId) const
{
    const auto found = std::ranges::find(FItems, windowId, &TActivity::Windows_id);
    return found == FItems.end() ? nullptr : &*found;
}

TActivities& Activities()
{
    static TActivities registry;
    return registry;
}
