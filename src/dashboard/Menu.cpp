#include "dashboard/Menu.h"

#include "session/BC_Usersession.h"

TDC_MenuItems::TDC_MenuItems(Tu_session& session) : FSession(session) {}

TDC_MenuItems::~TDC_MenuItems() = default;

TDC_Menu& TDC_MenuItems::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QString("List index out of bounds (%1)").arg(index));
    return *FList[std::size_t(index)];
}

TDC_Menu& TDC_MenuItems::Add(std::unique_ptr<TDC_Menu> item)
{
    return *FList.emplace_back(std::move(item));
}

void TDC_MenuItems::Delete(const TDC_Menu* item)
{
    std::erase(HistoryList, item);
    std::erase_if(FList, [&](const auto& own) { return own.get() == item; });
}

void TDC_MenuItems::Clear()
{
    HistoryList.clear();
    while (!FList.empty())
        FList.pop_back();
}

void TDC_MenuItems::Assign(const TDC_MenuItems& origin)
{
    // The origin may be a part of this tree.
    TDC_MenuItems copy(FSession);
    for (const auto& item : origin.FList)
        copy.Add(std::make_unique<TDC_Menu>(FSession, *item)).Items.Assign(item->Items);
    HistoryList.clear();
    FList = std::move(copy.FList);
}

TDC_Menu* TDC_MenuItems::Find(const std::function<bool(const TDC_Menu&)>& matches) const
{
    for (const auto& item : FList) {
        if (TDC_Menu* found = matches(*item) ? item.get() : item->Items.Find(matches))
            return found;
    }
    return nullptr;
}

TDC_Menu* TDC_MenuItems::ItemById(int menuId) const
{
    return Find([&](const TDC_Menu& item) { return item.MenuId == menuId; });
}

void TDC_MenuItems::DeleteCustomMenu(MenuOrigin origin, int originId)
{
    FSession.Connection->RunCommand(
        Sql("delete from custom_menu where cm_Origin = {} and cm_Originid = {}", origin, originId));
}

namespace {

// Only a to z are folded, so that a name in another script matches only itself.
QString LatinUpper(QString text)
{
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}

}  // namespace

TDC_Menu* TBC_MenuItems::ItemByName(const QString& name) const
{
    const QString wanted = LatinUpper(name);
    return Find([&](const TDC_Menu& item) { return LatinUpper(item.Name) == wanted; });
}

QString TBC_MenuItems::ItemCaption(int menuId) const
{
    const TDC_Menu* item = ItemById(menuId);
    return item ? item->Caption : QString();
}
