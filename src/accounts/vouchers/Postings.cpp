#include "accounts/vouchers/Postings.h"

#include "accounts/types/BondType.h"
#include "accounts/vouchers/Bond.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/MereonRtti.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "session/writers/ClientWriters.h"

namespace {

using Line = TDc_Acc_moneymoves;

constexpr auto Columns = std::tuple{
    Field{"MM_Acc_Id", &Line::FMM_Acc_Id},   Field{"MM_Val", &Line::FMM_Val},
    Field{"MM_CC", &Line::FMM_CC},           Field{"MM_Note", &Line::FMM_Note},
    Field{"MM_BD_ID", &Line::FMM_BD_ID},     Field{"Cur_Id", &Line::FCur_Id},
    Field{"Cur_Equal", &Line::FCur_Equal},   Field{"Client_accid", &Line::FClient_accid},
    Field{"IS_Basic", &Line::FIS_Basic},     Field{"m_amount", &Line::Fm_amount},
    Field{"mm_date", &Line::Fmm_date},       Field{"mm_r_id", &Line::Fmm_Rid},
    Field{"mm_RAcc_id", &Line::Fmm_RAcc_id}, Field{"per_level", &Line::Fmm_pr_level},
    Field{"mm_delid", &Line::Fmm_mm_delid},  Field{"mm_vatper", &Line::Fmm_vatper},
    Field{"mm_vatval", &Line::Fmm_vatval},   Field{"mm_curdiff", &Line::Fmm_curdiff},
};

// The select list of NameItems carries these names, and so does the JSON.
constexpr auto Names = std::tuple{
    Field{"FRAccName", &Line::FRAccName},       Field{"FAcc_Code", &Line::FAcc_Code},
    Field{"FAcc_direct", &Line::FAcc_direct},   Field{"FCtype", &Line::FCtype},
    Field{"FClient_Name", &Line::FClient_Name}, Field{"FCur_Code", &Line::FCur_Code},
    Field{"FCC_Name", &Line::FCC_Name},         Field{"FClient_ID", &Line::FClient_ID},
};

constexpr auto ExchangedMembers = std::tuple{
    Field{"FMM_Acc_Id", &Line::FMM_Acc_Id},
    Field{"FMM_Val", &Line::FMM_Val},
    Field{"FMM_CC", &Line::FMM_CC},
    Field{"FMM_Note", &Line::FMM_Note},
    Field{"FMM_BD_ID", &Line::FMM_BD_ID},
    Field{"FCur_Id", &Line::FCur_Id},
    Field{"FCur_Equal", &Line::FCur_Equal},
    Field{"FClient_accid", &Line::FClient_accid},
    Field{"FIS_Basic", &Line::FIS_Basic},
    Field{"Fm_amount", &Line::Fm_amount},
    Field{"Fmm_date", &Line::Fmm_date},
    Field{"Fmm_Rid", &Line::Fmm_Rid},
    Field{"Fmm_RAcc_id", &Line::Fmm_RAcc_id},
    Field{"Fmm_pr_level", &Line::Fmm_pr_level},
    Field{"Fmm_mm_delid", &Line::Fmm_mm_delid},
    Field{"Fmm_curdiff", &Line::Fmm_curdiff},
};

// Written, but not read back.
constexpr auto ShownMembers = std::tuple{
    Field{"FMM_Id", &Line::FMM_Id},         Field{"Fmm_racc_autoset", &Line::Fmm_racc_autoset},
    Field{"Fmm_vatper", &Line::Fmm_vatper}, Field{"Fmm_vatval", &Line::Fmm_vatval},
    Field{"FAccName", &Line::FAccName},
};

Sql NameItems(const Tu_session& session)
{
    const Sql client = session.NameColumn("Client_Name", "Client_EName");
    return Sql(R"({} as FRAccName, acc_account.Acc_Code as FAcc_Code, acc_account.Acc_direct as FAcc_direct,
                  concat({}, ' ', {}) as FCtype, {} as FClient_Name, Cur_Code as FCur_Code,
                  {} as FCC_Name, client.Client_ID as FClient_ID)",
               Sql("(select {} from acc_account as counter where counter.Acc_Id = line.MM_RAcc_Id)",
                   session.NameColumn("counter.Acc_Name", "counter.Acc_ename")),
               client, ClientAccountKindShown(session, "Client_acc_Type"), client,
               session.NameColumn("CC_Name", "CC_eName"));
}

// Onto a table called "line".
const Sql NameJoins = R"(join acc_account on acc_account.Acc_Id = line.MM_Acc_Id
                         join currency on currency.Cur_id = line.Cur_Id
                         left join client_accs on client_accs.Client_accId = line.Client_accid
                         left join client on client.Client_ID = client_accs.Client_Id
                         left join acc_costcenter on acc_costcenter.CC_Id = line.MM_CC)";

bool CanMerge(PostingValues first, const PostingValues& second, bool compareNote)
{
    first.FMM_Val = second.FMM_Val;
    if (!compareNote)
        first.FMM_Note = second.FMM_Note;
    return first == second;
}

bool LacksCounterAccount(const Line& line)
{
    return line.FMM_Acc_Id > 0 && line.Fmm_RAcc_id == 0;
}

void Pair(Line& first, Line& second)
{
    first.Fmm_RAcc_id = second.FMM_Acc_Id;
    second.Fmm_RAcc_id = first.FMM_Acc_Id;
}

// The lines of one side that wait for their counter account, with their values in the basic currency.
struct WaitingLines
{
    QList<std::pair<Line*, Extended>> Lines;
    Extended Total = 0;
};

// A line is matched with all the waiting lines of the other side together, or else with one of them.
void PairInOrder(std::list<Line>& lines, const TDc_Functions& functions)
{
    WaitingLines debits, credits;
    for (Line& line : lines) {
        if (!LacksCounterAccount(line))
            continue;
        const Extended value = functions.RoundValExt(std::abs(line.FMM_Val) * line.FCur_Equal);
        WaitingLines& own = line.FMM_Val > 0 ? debits : credits;
        WaitingLines& other = line.FMM_Val > 0 ? credits : debits;
        const auto match = std::ranges::find_if(other.Lines, [&](const auto& waiting) {
            return waiting.second == value && waiting.first->FMM_Acc_Id != line.FMM_Acc_Id;
        });

        if (value == functions.RoundValExt(other.Total)) {
            for (const auto& waiting : other.Lines)
                Pair(line, *waiting.first);
            if (other.Lines.size() > 1)
                line.Fmm_RAcc_id = 0;
            debits = credits = {};
        } else if (match != other.Lines.end()) {
            Pair(line, *match->first);
            other.Total -= value;
            other.Lines.erase(match);
        } else {
            own.Lines.append({&line, value});
            own.Total += value;
        }
    }
}

void PairTheRest(std::list<Line>& lines, const TDc_Functions& functions)
{
    const auto basicValue = [&](const Line& line) { return functions.RoundVal(line.FMM_Val * line.FCur_Equal); };
    for (Line& line : lines) {
        if (!LacksCounterAccount(line))
            continue;
        const auto match = std::ranges::find_if(lines, [&](const Line& other) {
            return LacksCounterAccount(other) && other.Fmm_date == line.Fmm_date &&
                   basicValue(other) == -basicValue(line);
        });
        if (match != lines.end())
            Pair(line, *match);
    }
}

}  // namespace

TDc_Acc_moneymoves::TDc_Acc_moneymoves(TDC_Bond& bond) : FBond(&bond)
{
    bond.BnDetailsCustomField->SetCustomFieldsDefaluts(BnDetailsFieldsVal);
}

DateTime TDc_Acc_moneymoves::mm_date() const
{
    return Fmm_date.IsZero() ? FBond->Bn_Date : Fmm_date;
}

void TDc_Acc_moneymoves::LoadAddInfo()
{
    const Tu_session& session = FBond->Session();
    const TQuery names = session.Connection->Query(
        Sql(R"(select {} as AccName, {}
               from (select {} as MM_Acc_Id, {} as Cur_Id, {} as Client_accid, {} as MM_RAcc_Id, {} as MM_CC) as line
               {})",
            session.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename"), NameItems(session), FMM_Acc_Id,
            FCur_Id, FClient_accid, Fmm_RAcc_id, FMM_CC, NameJoins));
    if (names.IsEmpty())
        return;
    LoadFields(*this, names, Names);
    FAccName = names["AccName"].AsString();
}

Extended TDc_Acc_moneymoves::GetMMDetTotal() const
{
    Extended total = 0;
    for (const TDc_Acc_mmdet& detail : Fmm_Det)
        total += detail.mmdet_val;
    return total;
}

TDc_Acc_moneymoves& TDc_Acc_moneymovesList::Add(const PostingValues& values)
{
    Line& line = FList.emplace_back(*FBond);
    line.SetMMval(values);
    return line;
}

TDc_Acc_moneymoves& TDc_Acc_moneymovesList::GetItem(int index)
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("The voucher has no line %1").arg(index));
    return *std::next(FList.begin(), index);
}

void TDc_Acc_moneymovesList::Delete(int index)
{
    Delete(GetItem(index));
}

void TDc_Acc_moneymovesList::Delete(const TDc_Acc_moneymoves& line)
{
    DeleteIf([address = &line](const Line& candidate) { return &candidate == address; });
}

bool TDc_Acc_moneymovesList::CheckIfTherNonZeroValues() const
{
    return std::ranges::any_of(FList, [](const Line& line) { return line.FMM_Val != 0; });
}

void TDc_Acc_moneymovesList::Compress(bool compareNote)
{
    for (auto kept = FList.begin(); kept != FList.end(); ++kept) {
        for (auto later = std::next(kept); later != FList.end();) {
            if (!CanMerge(*kept, *later, compareNote)) {
                ++later;
                continue;
            }
            kept->FMM_Val += later->FMM_Val;
            if (!compareNote)
                kept->FMM_Note.clear();
            later = FList.erase(later);
        }
    }
}

void TDc_Acc_moneymovesList::ClearRAcc()
{
    for (Line& line : FList) {
        if (line.FMM_Acc_Id > 0)
            line.Fmm_RAcc_id = 0;
    }
}

void TDc_Acc_moneymovesList::CorrectAgainstAcc()
{
    PairInOrder(FList, *FBond->Session().Functions);
    PairTheRest(FList, *FBond->Session().Functions);
}

void TDc_Acc_moneymovesList::Load(int bondId)
{
    const Tu_session& session = FBond->Session();
    const bool foldVat = !FBond->LoadVatAccs();
    const bool debitsFirst = session.Options->OrderMMByMadeanThenDaen && !FBond->bond_type->WorkAsclientpayment;
    // The cent postings of a voucher that makes them again at each save are no lines of the user's: the screen neither
    // shows nor keeps them, and the save brings the voucher to the cent again.
    const bool ownCents =
        FBond->Bn_Orgin2 != VoucherOrigin::Bill && FBond->Bn_Orgin2 != VoucherOrigin::CurrencyDifference;
    const TQuery rows = session.Connection->Query(
        Sql("select line.*, {}, {} from acc_moneymoves as line {} where MM_Bn_Id = {} {} {} order by {} MM_Id",
            session.Options->AccountNameColumn(), NameItems(session), NameJoins, bondId,
            SqlIf(foldVat, Sql("and MM_BD_ID != {}", PostingLink::Vat)),
            SqlIf(ownCents, Sql("and not (line.mm_curdiff = 'Y' and line.MM_BD_ID = {})", PostingLink::BasicCents)),
            SqlIf(debitsFirst, "MM_Val < 0,")));

    QHash<int, QList<TDc_Acc_mmdet>> details;
    for (const Row& row : session.Connection->Query(Sql(R"(select mmdet_mm_id, mmdet_mm_val, mmdet_mm_date
                                                           from acc_moneymoves
                                                           join acc_mmdet on mmdet_mm_id = MM_Id
                                                           where MM_Bn_Id = {}
                                                           order by mmdet_id)",
                                                        bondId)))
        details[row[0].AsInteger()].append({row[1].AsFloat(), row[2].AsDateTime()});

    Clear();
    for (const Row& row : rows) {
        Line& line = Add({});
        LoadFields(line, row, std::tuple_cat(Columns, Names));
        if (foldVat)
            line.FMM_Val += line.Fmm_vatval;
        line.FAccName = row["acnc"].AsString();
        line.Fmm_Det = details.value(row["MM_Id"].AsInteger());
        FBond->BnDetailsCustomField->FillCustomFieldsArrayFrmQry(line.BnDetailsFieldsVal, row);
    }
}

void TDc_Acc_moneymovesList::LoadAddInfo()
{
    for (Line& line : FList)
        line.LoadAddInfo();
}

QJsonValue TDc_Acc_moneymovesList::MembersToJson() const
{
    QJsonArray lines;
    for (const Line& line : FList) {
        QJsonObject json = TMereonRtti::WriteMembers(line, std::tuple_cat(ExchangedMembers, ShownMembers, Names));
        QJsonArray details;
        for (const TDc_Acc_mmdet& detail : line.Fmm_Det) {
            details.append(QJsonObject{{"mmdet_val", ToJsonValue(detail.mmdet_val)},
                                       {"mmdet_date", JsonShape::Write(detail.mmdet_date)}});
        }
        json["Fmm_Det"] = details;
        json["BnDetailsFieldsVal"] = QJsonArray::fromStringList(line.BnDetailsFieldsVal);
        lines.append(json);
    }
    return lines;
}

void TDc_Acc_moneymovesList::MembersFromJson(const QJsonValue& json)
{
    if (json.isNull())
        return;
    JsonShape::Expect(json.isArray());
    for (const QJsonValue& item : json.toArray()) {
        Line line(*FBond);
        TMereonRtti::ReadMembers(line, item, ExchangedMembers);
        FList.push_back(line);
    }
}
