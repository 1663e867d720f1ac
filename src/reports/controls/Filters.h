// The control groups of periods, currencies, document types, notes and comparisons. Each is a description, which a
// report states once and uses for its form (Add) and for its plan (Read). Conditions begin with "and", or are empty.
#pragma once

#include "accounts/functions/AccFunctionTypes.h"
#include "core/Tag.h"
#include "reports/Caption.h"

class ReportForm;
class ReportValues;

// Whole days, both ends included. A zero end is open.
struct DateRange
{
    Sql Where(const Sql& column) const { return WhereFrom(column) + WhereUpTo(column); }
    Sql WhereFrom(const Sql& column) const;
    Sql WhereUpTo(const Sql& column) const;
    // Without "and": the row belongs to the opening balance. False when the start is open.
    Sql IsBefore(const Sql& column) const;

    DateTime From;
    DateTime To;
};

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
};

// The currency that a report's amounts are converted into, each at the rate of its day.
struct ReportCurrency
{
    ReportCurrency() = default;
    // Currency 0 is the basic one.
    ReportCurrency(const Tu_session& session, int id);

    // The join that the conversions below need.
    Sql Join(const Sql& dateColumn) const;
    Sql OfPosting() const;  // over acc_moneymoves and acc_bonds
    Sql OfBill(const Sql& value) const;
    Sql Of(const AmountColumns& amount) const;
    TargetCurrency Target() const { return {Id, Rate}; }

    int Id = BasicCurrencyId;
    Extended Rate = 1;  // today's, for days without a dated one
};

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
    IdList Read(const ReportValues& values) const;
    Sql Where(const ReportValues& values, const Sql& typeColumn) const;
};

inline constexpr DocumentTypesControl BillTypesControl;
inline constexpr DocumentTypesControl BondTypesControl{"Frm_bn", DocumentTypes::Bonds, 142_tag};

// On acc_bonds: the vouchers of the types ticked in those two lists.
Sql WherePostingOrigins(const ReportValues& values);

// A text that a note holds, lacks or equals.
struct NoteFilter
{
    enum Match
    {
        Contains,
        Lacks,
        Equals,
    };

    // Of several columns one must match, or all must lack the text.
    Sql Where(const QList<Sql>& columns) const;

    QString Text;
    int State = Contains;
};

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

// "and expression >= from and expression <= to"; an end that is 0 is open.
Sql WhereBetween(const Sql& expression, Extended from, Extended to);
