#include "documents/offers/PosOffers.h"

#include "core/QorvanGlobalTypes.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"

namespace {

using Condition = TDC_pos_conditiondiscount;

constexpr auto OfferFields = std::tuple{
    Field{"poffer_id", &PosOfferRecord::poffer_id},
    Field{"poffer_uuid", &PosOfferRecord::poffer_uuid},
    Field{"poffer_typeid", &PosOfferRecord::poffer_typeid},
    Field{"poffer_name", &PosOfferRecord::poffer_name},
    Field{"poffer_sdate", &PosOfferRecord::poffer_sdate},
    Field{"poffer_edate", &PosOfferRecord::poffer_edate},
    Field{"poffer_stime", &PosOfferRecord::poffer_stime},
    Field{"poffer_etime", &PosOfferRecord::poffer_etime},
    Field{"poffer_clientgroupid", &PosOfferRecord::poffer_clientgroupid},
    Field{"poffer_brid", &PosOfferRecord::poffer_brid},
    Field{"poffer_notRepdaycount", &PosOfferRecord::poffer_notRepdaycount},
    Field{"poffer_bills", &PosOfferRecord::poffer_bills},
};

constexpr auto ConditionFields = std::tuple{
    Field{"pcd_id", &Condition::pcd_id},
    Field{"rec_type", &Condition::rec_type},
    Field{"mg_ID", &Condition::mg_ID},
    Field{"mat_count", &Condition::mat_count},
    Field{"discountval", &Condition::discountval},
    Field{"discountper", &Condition::discountper},
    Field{"quan_discount", &Condition::quan_discount},
    Field{"pcd_curid", &Condition::pcd_curid},
    Field{"allowedamount", &Condition::allowedamount},
    Field{"TotalVal", &Condition::TotalVal},
    Field{"pcd_poffer_amount", &Condition::pcd_poffer_amount},
    Field{"discount_unitid", &Condition::discount_unitid},
    Field{"pcd_gift_matlist", &Condition::pcd_gift_matlist},
    Field{"pcd_setgift", &Condition::pcd_setgift},
    Field{"pcd_autosetgift", &Condition::pcd_autosetgift},
    Field{"mg_Name", &Condition::mg_Name},
    Field{"ut", &Condition::ut_name},
    Field{"Cur_Name", &Condition::Cur_Name},
    Field{"discount_unitname", &Condition::discount_unitname},
};

// The two tables of ranges differ only in the prefix of their columns.
QList<OfferRange> LoadRanges(Tconnection& connection, const Sql& table, const QString& prefix, int offerId)
{
    const auto column = [&](const char* name) { return Identifier(prefix + name); };
    const Sql select("select {}, {}, {}, {}, {}, Cur_id, Cur_Name from {} join currency on Cur_id = {} where {} = {}"
                     " order by 1",
                     column("id"), column("FromVal"), column("ToVal"), column("per"), column("val"), table,
                     column("curid"), column("poffer_id"), offerId);
    QList<OfferRange> ranges;
    for (const Row& row : connection.Query(select))
        ranges.append({row[0].AsInteger(), row[1].AsFloat(), row[2].AsFloat(), row[3].AsFloat(), row[4].AsFloat(),
                       row[5].AsInteger(), row[6].AsString()});
    return ranges;
}

// Only to name them: an item that is no id names nothing, and the others are still shown.
IdList GiftMaterials(const QString& list)
{
    IdList ids;
    for (const int id : CommaTextToIntArray(list))
        if (id != 0)
            ids.Add(id);
    return ids;
}

}  // namespace

void TDC_pos_offers::LoadPffer(int id)
{
    clear();
    Tconnection& connection = *FSession.Connection;
    for (const Row& row : connection.Query(Sql("select * from pos_offers where poffer_id = {}", id)))
        LoadFields<PosOfferRecord>(*this, row, OfferFields);
    if (poffer_id == 0)
        return;
    poffer_sdate = poffer_sdate.Date();
    poffer_edate = poffer_edate.Date();
    poffer_stime = poffer_stime.Time();
    poffer_etime = poffer_etime.Time();

    if (poffer_typeid == otTotalDisc)
        posdiscountlist = LoadRanges(connection, "posdiscount", "pdis_", id);
    else if (poffer_typeid == otPurchaseCoupon)
        pos_voucherdiscountList = LoadRanges(connection, "pos_voucherdiscount", "pvhr_", id);
    else if (poffer_typeid == otValueDisc || poffer_typeid == otAmountDisc)
        LoadConditions();
}

void TDC_pos_offers::LoadConditions()
{
    Tconnection& connection = *FSession.Connection;
    const Sql materialName = FSession.NameColumn("Material_aname", "Material_ename");
    const Sql select(R"(select line.*, currency.Cur_Name, gift_unit.Ut_Name as discount_unitname,
                               if(rec_type = 1, {}, {}) as mg_Name, if(rec_type = 1, '-', units.Ut_Name) as ut
                        from pos_conditiondiscount line
                        join currency on currency.Cur_id = line.pcd_curid
                        left join units on units.Ut_Id = line.mg_ID and rec_type = 0
                        left join units gift_unit on gift_unit.Ut_Id = line.discount_unitid and rec_type = 0
                        left join material on material.Material_id = units.Ut_Mat_ID
                        left join mat_group on mat_group.mg_ID = line.mg_ID
                        where pcd_poffer_id = {}
                        order by pcd_id)",
                     FSession.NameColumn("mg_Name", "mg_eName"), materialName, poffer_id);
    for (const Row& row : connection.Query(select)) {
        Condition& line = pos_conditiondiscountList.emplace_back();
        LoadFields(line, row, ConditionFields);
        line.rec_TypeCap = FSession.Text(line.rec_type == Condition::OfUnit ? 3427_tag : 4234_tag);
        line.pcd_autosetgift &= line.pcd_setgift && line.pcd_gift_matlist.isEmpty();
        if (const IdList gifts = GiftMaterials(line.pcd_gift_matlist); !gifts.isEmpty())
            line.pcd_gift_matlistCap = connection.RunSelect(
                Sql("select group_concat({}) from material where Material_id in {}", materialName, gifts), "");
    }
}

int TDC_pos_offers::GetLastOfferId() const
{
    return FSession.Connection->RunSelect(Sql("select max(poffer_id) from pos_offers where poffer_id != 0 {}",
                                              FSession.Branch->adbranshConditionForCardToSql("poffer_brid")),
                                          0);
}

const Condition* TDC_pos_offers::FindItem(int mgId, int recType) const
{
    for (const Condition& line : pos_conditiondiscountList)
        if (line.mg_ID == mgId && line.rec_type == recType)
            return &line;
    return nullptr;
}
