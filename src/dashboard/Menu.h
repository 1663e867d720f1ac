// The main menu as a tree of plain objects, which a host turns into its own menu or tiles.
#pragma once

#include <QMultiHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Row;
class TDC_Menu;
class Tu_session;

// Whose rearranged menu a template is.
enum class MenuOrigin
{
    Company = 0,
    CompanyWeb = 1,
    User = 4,
    UserWeb = 5,
};

// What BuildMenus adds, removes and applies after the fixed entries.
struct MenuBuild
{
    bool AddSeparators = true;
    bool AddShortCuts = true;  // else every "&" goes from the captions
    bool ClearSingelFather = false;
    bool ClearNonWeb = false;  // keeps what web hosts offer
    bool ShowUnVisibleItem = false;
    bool LoadCompanmyTempate = false;
    bool LoadUserTemplate = false;
    int TemplateOfUserId = 0;  // 0: the user logged in
};

// The children of one entry, or the whole menu. It owns its entries, whose addresses are stable.
class TDC_MenuItems
{
public:
    explicit TDC_MenuItems(Tu_session& session);
    ~TDC_MenuItems();

    int Count() const { return int(FList.size()); }
    // Raises for an index outside the list.
    TDC_Menu& Get(int index) const;
    TDC_Menu& Add(std::unique_ptr<TDC_Menu> item);
    // Only an entry of this very list.
    void Delete(const TDC_Menu* item);
    // Empties the history too.
    void Clear();
    // Becomes a copy of the other tree.
    void Assign(const TDC_MenuItems& origin);
    // The first in the whole tree, each entry before its children; null when there is none.
    TDC_Menu* ItemById(int menuId) const;

    // The whole menu of the logged-in user, built anew: the history is emptied. Database errors rise.
    void BuildMenus(const MenuBuild& how);

    // The id is the user's, or 0 for the company.
    void DeleteCustomMenu(MenuOrigin origin, int originId);
    // Replaces the stored template with this tree, or raises and keeps the old one.
    void SaveAsCustomMenu(MenuOrigin origin, int originId);
    // Nothing changes when there is no such template.
    void AssginMenuTemplates(MenuOrigin origin, int originId, bool getUnVisible);
    // The first row's id, 0 when there is none.
    int GetMenuTemplateId(MenuOrigin origin, int originId) const;

    void AddHistory(TDC_Menu* item);
    void AddHistory(int menuId);
    bool IsHistoryItemExists(const TDC_Menu* item) const;
    // Stored as the user's option 4055, the ids joined by commas.
    void LoadHistory();
    void SAveHistory() const;

    // Set by the builder when the user may open at least one bill or paper-note type; a rebuild keeps them.
    bool HaveBills() const { return FHaveBills; }
    bool HavePaperNotes() const { return FHavePaperNotes; }

    // The entries opened last, oldest first, at most ten; they belong to the tree.
    std::vector<TDC_Menu*> HistoryList;

protected:
    TDC_Menu* Find(const std::function<bool(const TDC_Menu&)>& matches) const;

private:
    class Builder;

    void KeepWebItems();
    void KeepWebOnly();
    void LiftSingleFather();
    bool LiftOnce();
    void CleanSeparatorsAndEmptyGroups();
    void CleanSeparators();
    void CleanEmptyGroups();
    void SaveCustomMenuItems(MenuOrigin origin, int originId, int fatherId) const;
    void LoadTemplateLevel(TDC_MenuItems& target, const QMultiHash<int, Row>& byFather, int fatherId) const;
    void AddMissingItems(const TDC_MenuItems& built, const TDC_Menu* builtParent);

    Tu_session& FSession;
    std::vector<std::unique_ptr<TDC_Menu>> FList;
    bool FHaveBills = false;
    bool FHavePaperNotes = false;
};

class TBC_MenuItems : public TDC_MenuItems
{
public:
    using TDC_MenuItems::TDC_MenuItems;

    // Without regard to the case of Latin letters.
    TDC_Menu* ItemByName(const QString& name) const;
    QString ItemCaption(int menuId) const;
};

struct MenuEntry
{
    QString OriginCaption;  // as built; a template changes only Caption
    QString Caption;        // "-" is a separator
    int ImageIndex = 0;     // in the host's image list; -1 none
    int GroupIndex = 0;
    bool IsMainMenu = false;  // the heading of a submenu
    QString Name;
    int IntParam = 0;
    QString StrParam;
    QString ShortCut;
    bool ShowOnWeb = false;
    int MenuId = 0;
    int FormId = 0;  // the screen that the host opens
    bool Visible = true;
};

class TDC_Menu : public MenuEntry
{
public:
    explicit TDC_Menu(Tu_session& session, const MenuEntry& entry = {}) : MenuEntry(entry), Items(session) {}

    // Copies all but the children.
    void Assign(const MenuEntry& item) { MenuEntry::operator=(item); }
    QString GetCaption() const { return QString(Caption).remove('&'); }
    QString GetOriginCaption() const { return QString(OriginCaption).remove('&'); }

    TDC_MenuItems Items;
};

using TBC_Menu = TDC_Menu;
