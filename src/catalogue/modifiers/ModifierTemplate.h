// The priced options that a bill line of a material may carry: groups of modifiers, and questions that each modifier
// may answer at another price. A template is loaded with its prices in the bill's currency.
#pragma once

#include "catalogue/modifiers/ModifierRecord.h"

class TDC_Modifier;
class TDC_ModifierGroup;
class TDC_ModifierTemplate;
class TQuery;

// A price as it was stored and as it was loaded. While it is unchanged, saving writes the stored figure back.
struct LoadedPrice
{
    Extended Stored = 0;
    Extended Converted = 0;
};

class TDC_ModifierTemplateQuestion : public NamedModifierRecord
{
public:
    TDC_ModifierTemplateQuestion(Tu_session& session, TDC_ModifierTemplate& owner, int id, const QString& name,
                                 int index)
        : NamedModifierRecord(session, id, name, index), FTemplate(owner)
    {
    }

    int modifiertemplatequestion_id() const { return FId; }
    // Always answers true: a failure raises instead.
    bool CheckData() override;
    bool Delete() override;  // with its answers
    QJsonValue AsMereonJson() const;
    QJsonValue ToJson() const { return AsMereonJson(); }

private:
    int WriteRow() const override;
    Sql DeleteSql() const override;

    TDC_ModifierTemplate& FTemplate;
};

class TDC_ModifierTemplateQuestions : public ModifierList<TDC_ModifierTemplateQuestion>
{
public:
    TDC_ModifierTemplateQuestions(Tu_session& session, TDC_ModifierTemplate& owner)
        : ModifierList(session), FTemplate(owner)
    {
    }

    TDC_ModifierTemplateQuestion& AddRecord(int id, const QString& name, int index = -1);
    void Loadmodifiertemplatequestions();
    TDC_ModifierTemplateQuestion* ItemById(int id) const;
    bool CheckData() override;

private:
    TDC_ModifierTemplate& FTemplate;
};

// A modifier's answer to a question of the template.
class TDC_ModifierQuestion : public ModifierRecord
{
public:
    TDC_ModifierQuestion(Tu_session& session, TDC_Modifier& owner, int id)
        : ModifierRecord(session, id), Modifier(owner)
    {
    }

    int ModifierQuestion_id() const { return FId; }
    void SetDeleted(bool deleted) { FDeleted = deleted; }
    void Clear() override;
    QJsonValue AsMereonJson() const;
    QJsonValue ToJson() const { return AsMereonJson(); }

    TDC_Modifier& Modifier;
    TDC_ModifierTemplateQuestion* ModifierTemplateQuestion = nullptr;  // null when the template lacks it
    Extended ModifierQuestion_price = 0;

private:
    friend class TDC_ModifierQuestions;

    bool IsOrphan() const override { return !ModifierTemplateQuestion || ModifierTemplateQuestion->Deleted(); }
    int WriteRow() const override;
    Sql DeleteSql() const override;

    LoadedPrice FLoaded;
};

class TDC_ModifierQuestions : public ModifierList<TDC_ModifierQuestion>
{
public:
    TDC_ModifierQuestions(Tu_session& session, TDC_Modifier& owner) : ModifierList(session), FModifier(owner) {}

    TDC_ModifierQuestion& AddRecord(int id, TDC_ModifierTemplateQuestion* question, Extended price);
    void LoadMdifierQuestions();
    TDC_ModifierQuestion* ItemByModifierTemplateQuestion(const TDC_ModifierTemplateQuestion* question) const;

private:
    TDC_Modifier& FModifier;
};

class TDC_Modifier : public NamedModifierRecord
{
public:
    TDC_Modifier(Tu_session& session, TDC_ModifierGroup& owner, int id, const QString& name, int index)
        : NamedModifierRecord(session, id, name, index), ModifierGroup(owner), ModifierQuestions(session, *this)
    {
    }

    int modifier_id() const { return FId; }
    QString GetModifierCaption(const TDC_ModifierTemplateQuestion* question = nullptr) const;
    void Clear() override;
    // Always answers true: a failure raises instead.
    bool CheckData() override;
    bool Delete() override;
    QJsonValue AsMereonJson() const;
    QJsonValue ToJson() const { return AsMereonJson(); }

    TDC_ModifierGroup& ModifierGroup;
    TDC_ModifierQuestions ModifierQuestions;
    Extended modifier_price = 0;

private:
    friend class TDC_Modifiers;

    void CheckChildren() override { ModifierQuestions.CheckData(); }
    int WriteRow() const override;
    void WriteChildren(ModifierSave& save) override { ModifierQuestions.Write(save); }
    Sql DeleteSql() const override;

    LoadedPrice FLoaded;
};

class TDC_Modifiers : public ModifierList<TDC_Modifier>
{
public:
    TDC_Modifiers(Tu_session& session, TDC_ModifierGroup& owner) : ModifierList(session), FGroup(owner) {}

    // One that has an id loads its answers.
    TDC_Modifier& AddRecord(int id, const QString& name, int index, Extended price);
    void LoadModifiers();
    // Those that have a name and are not flagged.
    int VaildsCount() const;
    bool CheckData() override;
    QJsonValue AsMereonJson() const;

private:
    TDC_ModifierGroup& FGroup;
};

class TDC_ModifierGroup : public NamedModifierRecord
{
public:
    TDC_ModifierGroup(Tu_session& session, TDC_ModifierTemplate& owner, int id, const QString& name, int index)
        : NamedModifierRecord(session, id, name, index), ModifierTemplate(owner), Modifiers(session, *this)
    {
    }

    int Modifiergroup_id() const { return FId; }
    bool HaveModifierTemplateQuestion(const TDC_ModifierTemplateQuestion* question) const;
    void Clear() override;
    // A group without a name or modifiers passes, and is flagged deleted.
    bool CheckData() override;
    bool Delete() override;
    QJsonValue AsMereonJson() const;
    QJsonValue ToJson() const { return AsMereonJson(); }

    TDC_ModifierTemplate& ModifierTemplate;
    TDC_Modifiers Modifiers;

private:
    void CheckChildren() override { Modifiers.CheckData(); }
    int WriteRow() const override;
    void WriteChildren(ModifierSave& save) override { Modifiers.Write(save); }
    Sql DeleteSql() const override;
};

class TDC_ModifierGroups : public ModifierList<TDC_ModifierGroup>
{
public:
    TDC_ModifierGroups(Tu_session& session, TDC_ModifierTemplate& owner) : ModifierList(session), FTemplate(owner) {}

    // One that has an id loads its modifiers.
    TDC_ModifierGroup& AddRecord(int id, const QString& name, int index = -1);
    void LoadModifierGroups();
    bool CheckData() override;

private:
    TDC_ModifierTemplate& FTemplate;
};

// A modifier of a template, alone or with one of its answers.
struct TDC_BillDetailModifier
{
    QString Caption() const;
    // An answer's price replaces the modifier's.
    Extended Price() const;
    QJsonValue ToJson() const;
    bool operator==(const TDC_BillDetailModifier&) const = default;

    const TDC_Modifier* Modifier = nullptr;
    const TDC_ModifierQuestion* MOdifierQuestion = nullptr;
};

class TDC_ModifierTemplate : public ModifierRecord
{
public:
    explicit TDC_ModifierTemplate(Tu_session& session);

    // Prices are stored in the material's currency. False, and an empty template, when there is no such row.
    bool LoadModifierTemplate(int id, int matCurId, int billCurId, Extended billCurEqual);
    static void LoadAllModifierTemplate(TQuery& query);
    int GetLastRecordId() const;

    int ModifierTemplate_Id() const { return FId; }
    const QString& ModifierTemplate_Name() const { return FName; }
    void SetModifierTemplate_Name(const QString& name) { FName = name.trimmed(); }
    const QString& Modifiertemplate_uuid() const { return FUuid; }

    int MaxModifiersCount() const;
    QList<TDC_Modifier*> AllModifiers() const;
    // An answer that the modifier does not have gives the modifier alone.
    std::optional<TDC_BillDetailModifier> FindModifier(int modifierId, int answerId) const;
    std::optional<TDC_BillDetailModifier> FindStringModifier(const QString& caption) const;

    void Clear() override;
    // Always answers true: a failure raises instead.
    bool CheckData() override;
    // At once, with all that it holds.
    bool Delete() override { return DeleteFromDatabase(); }
    QJsonValue ToJson() const;

    // Between the stored currency and the loaded one. The first gives the column curprice of a table with such a price.
    Sql SelectWithPrice(const Sql& table, const Sql& priceColumn) const;
    Extended PriceToStore(Extended price, const LoadedPrice& loaded) const;

    TDC_ModifierTemplateQuestions modifiertemplatequestions;
    TDC_ModifierGroups ModifierGroups;

private:
    void CheckChildren() override;
    int WriteRow() const override;
    void WriteChildren(ModifierSave& save) override;
    Sql DeleteSql() const override;

    QString FName;
    QString FUuid;
    int FTemplateCurId = 1;
    int FCurId = 1;
    Extended FCurEqual = 1;
};
