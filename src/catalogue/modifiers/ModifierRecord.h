// What the rows under a modifier template, and the lists that own them, have in common.
#pragma once

#include "core/QorvanGlobalTypes.h"

#include <QJsonValue>
#include <memory>
#include <vector>

class ModifierSave;
class Sql;
class Tu_session;

// Saving is whole or not at all; a failure raises and leaves the ids as they were.
class ModifierRecord
{
public:
    virtual ~ModifierRecord() = default;
    Q_DISABLE_COPY_MOVE(ModifierRecord)

    OPerationMode GetMode() const { return FId != 0 ? Myedit : MyInsert; }
    bool Deleted() const { return FDeleted; }

    virtual void Clear();
    // A broken rule raises one of the codes 1700 to 1703.
    virtual bool CheckData();
    // Only flags it. The next save deletes its row and leaves it, cleared, in its list.
    // Always answers true: a failure raises instead.
    virtual bool Delete();
    // Always answers true: a failure raises instead.
    bool DeleteFromDatabase();
    // Always answers true: a failure raises instead.
    bool SaveData(bool checkDataVaildation);

protected:
    ModifierRecord(Tu_session& session, int id) : FSession(session), FId(id) {}

    // It has nothing to store, so that saving its list deletes it.
    virtual bool IsBlank() const { return false; }
    // What it refers to is gone, so that any save deletes it.
    virtual bool IsOrphan() const { return false; }
    virtual void CheckChildren() {}
    // Answers the id.
    virtual int WriteRow() const = 0;
    virtual void WriteChildren(ModifierSave&) {}
    // Of its row and of all the rows below it.
    virtual Sql DeleteSql() const = 0;

    Tu_session& FSession;
    int FId;
    bool FDeleted = false;

private:
    friend class ModifierRecordList;

    void Write(ModifierSave& save);
    void Erase(ModifierSave& save);
};

class NamedModifierRecord : public ModifierRecord
{
public:
    static constexpr int NotPlaced = -1;

    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name.trimmed(); }
    void Clear() override;

    int Index;

protected:
    NamedModifierRecord(Tu_session& session, int id, const QString& name, int index)
        : ModifierRecord(session, id), Index(index), FName(name.trimmed())
    {
    }

    bool IsBlank() const override { return FName.isEmpty(); }
    // Such as modifier_id, modifier_name and modifier_index.
    QJsonObject HeadingJson(const QString& prefix) const;

private:
    QString FName;
};

class ModifierRecordList
{
public:
    virtual ~ModifierRecordList() = default;
    Q_DISABLE_COPY_MOVE(ModifierRecordList)

    int Count() const { return int(FItems.size()); }
    void clear() { FItems.clear(); }
    // Checks the items that are not flagged.
    // Always answers true: a failure raises instead.
    virtual bool CheckData();
    // Always answers true: a failure raises instead.
    bool SaveData(bool checkDataVaildation);
    void DeleteAll(bool save = true);
    // As a step of its owner's save.
    void Write(ModifierSave& save);

protected:
    explicit ModifierRecordList(Tu_session& session) : FSession(session) {}

    void DeleteBlanks();

    Tu_session& FSession;
    std::vector<std::unique_ptr<ModifierRecord>> FItems;
};

template <class Item>
class ModifierList : public ModifierRecordList
{
public:
    Item& operator[](int index) const { return static_cast<Item&>(*FItems.at(std::size_t(index))); }
    QList<Item*> Items() const
    {
        QList<Item*> items;
        for (const auto& item : FItems)
            items << static_cast<Item*>(item.get());
        return items;
    }

protected:
    using ModifierRecordList::ModifierRecordList;

    Item& Add(std::unique_ptr<Item> item) { return static_cast<Item&>(*FItems.emplace_back(std::move(item))); }
};
