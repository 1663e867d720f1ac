#include "catalogue/modifiers/ModifierRecord.h"

#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

#include <QJsonObject>

// One save. The records whose rows it deletes are cleared only when all of it has succeeded.
class ModifierSave
{
public:
    explicit ModifierSave(Tu_session& session) : FWork(*session.Connection) {}

    void Commit()
    {
        FWork.Commit();
        FNumbered.clear();
        for (ModifierRecord* record : std::as_const(Erased))
            record->Clear();
    }

    void SetId(int& id, int written)
    {
        if (std::exchange(id, written) == 0)
            FNumbered << &id;
    }

    ~ModifierSave()
    {
        for (int* id : std::as_const(FNumbered))
            *id = 0;
    }

    QList<ModifierRecord*> Erased;

private:
    Transaction FWork;
    QList<int*> FNumbered;
};

void ModifierRecord::Clear()
{
    FId = 0;
    FDeleted = false;
}

bool ModifierRecord::CheckData()
{
    FSession.Functions->CheckReadOnlymod();
    return true;
}

bool ModifierRecord::Delete()
{
    FDeleted = true;
    return true;
}

bool ModifierRecord::DeleteFromDatabase()
{
    ModifierSave save(FSession);
    Erase(save);
    save.Commit();
    return true;
}

bool ModifierRecord::SaveData(bool checkDataVaildation)
{
    if (checkDataVaildation && !FDeleted) {
        CheckData();
        CheckChildren();
    }
    ModifierSave save(FSession);
    Write(save);
    save.Commit();
    return true;
}

void ModifierRecord::Write(ModifierSave& save)
{
    if (FDeleted || IsOrphan())
        return Erase(save);
    save.SetId(FId, WriteRow());
    WriteChildren(save);
}

void ModifierRecord::Erase(ModifierSave& save)
{
    if (FId > 0)
        FSession.Connection->Execute(DeleteSql());
    save.Erased << this;
}

void NamedModifierRecord::Clear()
{
    ModifierRecord::Clear();
    FName.clear();
    Index = NotPlaced;
}

QJsonObject NamedModifierRecord::HeadingJson(const QString& prefix) const
{
    return {{prefix + "_id", FId}, {prefix + "_name", FName}, {prefix + "_index", Index}};
}

bool ModifierRecordList::CheckData()
{
    FSession.Functions->CheckReadOnlymod();
    for (const auto& item : FItems)
        if (!item->Deleted())
            item->CheckData();
    return true;
}

bool ModifierRecordList::SaveData(bool checkDataVaildation)
{
    DeleteBlanks();
    for (const auto& item : FItems) {
        if (checkDataVaildation && !item->Deleted()) {
            item->CheckData();
            item->CheckChildren();
        }
    }
    ModifierSave save(FSession);
    Write(save);
    save.Commit();
    return true;
}

void ModifierRecordList::DeleteAll(bool save)
{
    for (const auto& item : FItems)
        item->Delete();
    if (save)
        SaveData(true);
}

void ModifierRecordList::Write(ModifierSave& save)
{
    DeleteBlanks();
    for (const auto& item : FItems)
        item->Write(save);
}

void ModifierRecordList::DeleteBlanks()
{
    for (const auto& item : FItems)
        if (item->IsBlank())
            item->Delete();
}
