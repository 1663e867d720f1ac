// The lines of a voucher. A value above 0 is a debit, one below 0 a credit.
//
//     bond.Acc_moneymovesList.Add({.FMM_Acc_Id = cash, .FMM_Val = 100, .FCur_Id = currency, .FCur_Equal = rate});
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "platform/DateTime.h"

#include <QJsonValue>
#include <list>

class TDC_Bond;

struct PostingValues
{
    int FMM_Acc_Id = 0;
    Extended FMM_Val = 0;  // in the line's currency
    int FMM_CC = 0;
    QString FMM_Note = {};
    int FMM_BD_ID = 0;  // a document line, a paper note, or a code below 0
    int FCur_Id = 1;
    Extended FCur_Equal = 1;
    int FClient_accid = 0;
    QString FIS_Basic = QStringLiteral("N");
    Extended Fm_amount = 0;
    DateTime Fmm_date = {};  // zero: the voucher's date
    QString Fmm_Rid = {};
    int Fmm_RAcc_id = 0;  // the counter account
    int Fmm_pr_level = 0;
    int Fmm_mm_delid = 0;  // the delegate
    bool Fmm_racc_autoset = true;
    Extended Fmm_vatper = 0;
    Extended Fmm_vatval = 0;
    bool Fmm_curdiff = false;  // corrects the books in the basic currency only, as a currency difference does

    bool operator==(const PostingValues&) const = default;
};

// What a screen shows beside a line.
struct PostingNames
{
    QString FRAccName;
    QString FAcc_Code;
    QString FAcc_direct;
    QString FAccName;
    QString FCtype;  // the client with the kind of his account
    QString FClient_Name;
    QString FCur_Code;
    QString FCC_Name;
    int FClient_ID = 0;
};

// A share of a line that falls due on a day of its own.
struct TDc_Acc_mmdet
{
    Extended mmdet_val = 0;
    DateTime mmdet_date;
};

class TDc_Acc_moneymoves : public PostingValues, public PostingNames
{
public:
    explicit TDc_Acc_moneymoves(TDC_Bond& bond);

    DateTime mm_date() const;
    void Setmm_date(DateTime date) { Fmm_date = date; }
    void SetMMval(const PostingValues& values) { PostingValues::operator=(values); }
    void SetAddinfo(const PostingNames& names) { PostingNames::operator=(names); }
    void LoadAddInfo();

    void AddMmDet(Extended value, DateTime date) { Fmm_Det.append({value, date}); }
    Extended GetMMDetTotal() const;

    int FMM_Id = 0;  // of the last row written; every save writes all lines anew
    QList<TDc_Acc_mmdet> Fmm_Det;
    StrArray BnDetailsFieldsVal;

    // The rows that store the line: spread over its account's cost centres and sons, which only the accounts in
    // `splitAccounts` have, and with its VAT set apart.
    QList<PostingValues> PartsToWrite(const QSet<int>& splitAccounts) const;

private:
    friend class TDc_Acc_moneymovesList;

    // Writes one row alone, and counts it into the balances.
    void InsertPart(const PostingValues& part);
    // The custom fields and the dated shares of the row last written.
    void WriteDetails() const;

    TDC_Bond* FBond;
};

// A reference to a line holds until that line is deleted.
class TDc_Acc_moneymovesList
{
public:
    explicit TDc_Acc_moneymovesList(TDC_Bond& bond) : FBond(&bond) {}

    // Given another line, it copies only the values.
    TDc_Acc_moneymoves& Add(const PostingValues& values);
    void Delete(int index);
    void Delete(const TDc_Acc_moneymoves& line);
    void DeleteIf(const std::function<bool(const TDc_Acc_moneymoves&)>& test) { FList.remove_if(test); }
    void Clear() { FList.clear(); }

    int Count() const { return int(FList.size()); }
    // Raises for an index that is out of range.
    TDc_Acc_moneymoves& GetItem(int index);
    auto begin() { return FList.begin(); }
    auto end() { return FList.end(); }
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

    bool CheckIfTherNonZeroValues() const;
    // Merges lines that differ only in their value into the first of them. Without `compareNote` the notes may differ
    // too, and a merged line loses its note.
    void Compress(bool compareNote);
    void ClearRAcc();
    // Gives the lines that have no counter account the account of the lines that match them in value.
    void CorrectAgainstAcc();

    void Load(int bondId);
    void LoadAddInfo();
    // The rows that InsertAll stores for the lines of some value, each with its line, in the order written.
    QList<std::pair<const TDc_Acc_moneymoves*, PostingValues>> PartsToWrite() const;
    void InsertAll();

    QJsonValue MembersToJson() const;
    // Adds to the lines that are there.
    void MembersFromJson(const QJsonValue& json);

private:
    std::list<TDc_Acc_moneymoves> FList;
    TDC_Bond* FBond;
};
