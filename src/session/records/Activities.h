// The registry of the program's windows, by id and name.
#pragma once

#include <QString>
#include <deque>

struct TActivity
{
    int Windows_id = 0;
    QString Windows_name;
    quint64 Perms = 0;
};

class TActivities
{
public:
    // An id may be added more than once.
    void AddItem(int windowId, const QString& name) { FItems.push_back({windowId, name}); }
    // The first with that id, or null. It stays valid until Clear.
    const TActivity* GetActivityByWindowsId(int windowId) const;
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

    bool Enabled = false;
    bool LogIn = false;
    bool LogOut = false;

private:
    std::deque<TActivity> FItems;
};

// The one registry of the process.
TActivities& Activities();
