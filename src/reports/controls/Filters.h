// The control groups of periods, currencies, document types, notes and comparisons. Each is a description, which a
// report states once and uses for its form (Add) and for its plan (Read). Conditions begin with "and", or are empty.
#pragma once

#include "accounts/functions/AccFunctionTypes.h"
#include "core/Tag.h"
#include "core/sql/Conditions.h"
#include "documents/queries/ReportCurrency.h"
#include "reports/Caption.h"

class ReportForm;
class ReportValues;
struct TileParameter;

enum class PeriodStart
{
    Books,  // of the accounting file
    Year,
    Month,
    Today,
};

// Two dates with tick boxes, and the list of named periods, whose choice replaces them.
struct PeriodControls
{
    const char* From = "DTP_From";
    const char* To = "DTP_To";
    PeriodStart Start = PeriodStart::Books;
    const char* Group = "GroupBox1";  // null: they go where the form stands
    const char* List = "frm_period";  // null: none
    int Level = 10;
    bool Enabled = true;
    Tag GroupText = 24_tag;
    bool WithCheck = true;
    bool OpenWhenMissing = false;  // a form that lacks a date sets no bound on that side

    void Add(ReportForm& form, bool listVisible = true) const;
    DateRange Read(const ReportValues& values) const;
    // "From", "To" and "period", the names under which a tile changes them.
    QList<TileParameter> Tiles() const;
    // The group, the two dates and the list, without those that the form lacks.
    QStringList Names() const;
};

// The second pair of dates of the bill searches: the day on which a bill was received. They start unticked, and the
// caller opens their group.
inline constexpr PeriodControls ReceiptDateControls{.From = "DRFrom",
                                                    .To = "to_RDate",
                                                    .Start = PeriodStart::Today,
                                                    .Group = nullptr,
                                                    .List = nullptr,
                                                    .Enabled = false};

struct CurrencyControl
{
    const char* Name = "Frm_Currency";
    int Level = 20;
    bool MultiSelect = false;  // a client may pick several, for columns of their own

    void Add(ReportForm& form) const;
    ReportCurrency Read(const ReportValues& values) const;
};

enum class DocumentTypes
{
    Bills = 1,
    Bonds = 2,
    SalesAndReturns = 12,
    PaperNotes = 13,
};

// A multi-choice list of document types. With none ticked no document passes.
struct DocumentTypesControl
{
    const char* Name = "Frm_Bills";
    DocumentTypes Kind = DocumentTypes::Bills;
    Tag Text = 41_tag;
    int Level = FullDetail;

    // Without a selection all are ticked.
    void Add(ReportForm& form, const IdList& selection = {}) const;
    // With the sales bill types ticked.
    void AddTickingSales(ReportForm& form) const;
    IdList Read(const ReportValues& values) const;
    Sql Where(const ReportValues& values, const Sql& typeColumn) const;
};

inline constexpr DocumentTypesControl BillTypesControl;
inline constexpr DocumentTypesControl BondTypesControl{"Frm_bn", DocumentTypes::Bonds, 142_tag};

// On acc_bonds: the vouchers of the types ticked in those two lists.
Sql WherePostingOrigins(const ReportValues& values);

struct NoteControls
{
    const char* Group = "RzPanel_grouprep_ledger2";
    bool OffersEquals = false;
    const char* List = "cb_notestate";
    const char* Edit = "ENote";

    void Add(ReportForm& form) const;
    NoteFilter Read(const ReportValues& values) const;
};

// The operator chosen in a list of FillAmountConditionList; "=" when there is none.
Sql ChosenOperator(const ReportValues& values, const QString& list);

// An operator and a number. The number 0 sets no limit.
struct ComparisonControls
{
    const char* Group;
    const char* List;
    const char* Edit;
    Tag Text;
    int Level = FullDetail;

    void Add(ReportForm& form, bool visible = true) const;
    Sql Where(const ReportValues& values, const Sql& expression) const;
};
