// The postings that an account report reads, in the report's currency and within the user's rights:
//
//     Sql("select MM_Acc_Id, sum({}) as balance", source.Value(session)) + source.From() + own joins
//         + source.Where(session) + own conditions + "group by MM_Acc_Id"
#pragma once

#include "reports/controls/Controls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"

class ReportPlan;

// The values of the list that AddPostedStateList makes.
enum class PostedState
{
    Any,
    Posted,
    Unposted,
};

struct PostingSource
{
    static constexpr int AnyAuditState = -1;

    // acc_moneymoves with acc_bonds and the rates.
    Sql From() const;
    // The same for a statement whose every conversion is of the postings' own values (Value, PostingAmounts): a
    // posting in the report's currency does not look for the dated rate of that currency, which it does not need.
    Sql FromForOwnValues() const;
    // With an opening balance it also passes the postings that belong to it; IsOpening tells them apart.
    Sql Where(const Tu_session& session) const;
    Sql IsOpening() const;
    // Debit is positive.
    Sql Value(const Tu_session& session) const;

    // The joins that conversions need on a day: into the report's currency, and into each of OtherCurrencies. The
    // dated rate of the report's currency is looked for only where reportRateWhen holds, if it is given.
    Sql RateJoins(const Sql& date, const Sql& reportRateWhen = {}) const;
    static RateSource RateOfOther(int position);
    // Rows in other currencies are not read at all.
    bool DropsOtherCurrencies() const { return OnlyOwnCurrency && OtherCurrencies.isEmpty(); }

    ReportCurrency Currency = {};
    bool UseDatedRates = true;
    TCurArray OtherCurrencies = {};  // each gets columns of its own
    bool OnlyOwnCurrency = false;    // a currency's columns count only what was written in it
    DateRange Dates = {};
    int AfterBondId = 0;       // the vouchers up to this one count as earlier than the period
    bool WithOpening = false;  // else what is earlier is left out
    IdFilter Branch = {};
    PostedState State = PostedState::Any;
    int AuditState = AnyAuditState;
    NoteFilter Note = {};
    Sql Conditions = {};  // further ones, on acc_moneymoves and acc_bonds
};

// The postings of the cost centres that the user may see, when his cards are limited to some.
Sql WherePermittedCostCentre(const Tu_session& session);
// The postings that the user may see, with their vouchers and accounts: for the first and last day of a range that
// the form leaves open, which the others may not tell.
Sql VisiblePostings(const Tu_session& session);

// Keeps the postings of the vouchers of bills that have a line of one of the materials (when any) and into or out of
// the store (when not 0), among the lines that the user may see. Nothing when neither is given.
Sql WhereBillsWithLines(const Tu_session& session, const IdList& materials, int store = 0);
// Keeps the postings on these accounts, their members and all below them, each once. The plan gets a work table.
Sql WhereAccountTree(ReportPlan& plan, const IdList& accounts, const Sql& account = "acc_moneymoves.MM_Acc_Id");

// The controls of the reports that choose accounts: Frame_Acc1 with the further ones of F_MSAccs (each account with all
// below it, through WhereAccountTree), the cost centre, and the client group, which stands for its clients' accounts.
inline constexpr auto ChosenAccounts = Lookups::Account.Named("Frame_Acc1")
                                           .Searching(SearchTag::AccountsAndGroups)
                                           .Reaching(Reach::Itself)
                                           .AtLevel(1)
                                           .Multi()
                                           .WithCompanion("F_MSAccs");
inline constexpr auto ChosenCostCentre = Lookups::CostCentre.Named("Frm_Cc").Captioned(1327_tag);
inline constexpr auto ChosenClientGroup = Lookups::ClientGroup.Captioned(136_tag);
// On acc_account, or empty.
Sql WhereClientGroupAccounts(const ReportValues& values);
// TabSheet1 with those, the currency and the branch, at `level`; and TabSheet3 with the further accounts.
void AddAccountChoicePages(ReportForm& form, int level);

// By id. A currency's position is the suffix of its columns.
TCurArray LoadNonBasicCurrencies(const Tu_session& session);

// What lists of postings say about each one. These read the tables of PostingSource::From and of PaperJoin.
namespace PostingText {
Sql PaperJoin();
// The number of the bill or note behind the voucher, else the voucher's own.
Sql DocumentNumber(const Sql& noteNumber = "pn_tid");
Sql Reference();
// Empty where the user may not see the counter account.
Sql CounterAccount(const Tu_session& session);
// The same, left empty where the counter account is that of the client of the bill behind the voucher, whom the user
// may not see.
Sql CounterAccountOfSeenClient(const Tu_session& session);
Sql CostCentre(const Tu_session& session, const Sql& id = "acc_moneymoves.MM_CC");
Sql AuditState(const Tu_session& session);
}  // namespace PostingText

// The controls of a PostingSource that forms share.
void AddPostedStateList(ReportForm& form, const QString& name, PostedState selected = PostedState::Any);
void AddAuditStateList(ReportForm& form, const QString& name);
void AddRateTypeList(ReportForm& form);
// The list that AddRateTypeList adds, in its box: at 0 the postings take the rate of their date.
inline constexpr ChoiceControl RateTypeList{.Name = "Cb_RateType", .Text = 8158_tag};
void AddOriginsPage(ReportForm& form, const QString& name);
// The hidden floor of voucher ids that a caller may set.
inline constexpr IntegerControl AfterBond{.Name = "Ebondid", .Text = 180_tag, .Visible = false};
// The box of the list of rates that the postings are converted at.
inline constexpr const char* RateTypeGroup = "group_ratetype";

// Reads the currency, the rate type, the dates, the voucher floor (when the form has it), the branch, the note and the
// document types.
PostingSource ReadPostingSource(const ReportValues& values, const PeriodControls& dates, bool withAfterBond = true);
