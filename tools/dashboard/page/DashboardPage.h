// The main menu of the logged-in user as a tree, beside a web page that shows each section of his dashboard from its
// own JSON and JavaScript: a grid, a chart or a tile.
#pragma once

#include <QSplitter>
#include <functional>

class QTreeWidget;
class QWebEngineView;
class TDC_MenuItems;
class Tu_session;

// One section of most kinds for the logged-in user, over the first cards of the company.
void AddSampleSections(Tu_session& session);
// Whether the logged-in user's page shows no section, hidden ones aside: it then says what sections show and that
// --sample gives him some, as it does for such a user.
bool ShowsNoSection(Tu_session& session);

class DashboardPage : public QSplitter
{
public:
    explicit DashboardPage(Tu_session& session, QWidget* parent = nullptr);

    // Builds the menu anew and loads the sections; `loaded` comes once the page has drawn them.
    void Reload(const std::function<void(bool ok)>& loaded = {});
    // The page for these sections, on its own: what the view shows.
    static QString PageHtml(Tu_session& session);

    QTreeWidget* Menu() const { return FMenu; }
    QWebEngineView* View() const { return FView; }

private:
    Tu_session& FSession;
    QTreeWidget* FMenu;
    QWebEngineView* FView;
};
