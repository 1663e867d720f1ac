// The texts that stand for a code, a document or an address.
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"
#include "session/writers/ClientWriters.h"

namespace {

const QString AddressSeparator = " - ";

// The codes count from 1.
QString CaptionOfCode(const Tu_session& session, int code, const QList<Tag>& captions)
{
    return code >= 1 && code <= captions.size() ? session.Text(captions[code - 1]) : QString();
}

// The document's kind of dealing and its client, over the joins below.
Sql ClientCaption(const Tu_session& session)
{
    return Sql("concat({}, ' ', {})", ClientAccountKindShown(session, "client_accs.Client_acc_Type"),
               session.NameColumn("Client_Name", "Client_EName"));
}

const Sql ClientJoins = R"(join client_accs on client_accs.Client_accId = document.Client_accId
                           join client on client.Client_ID = client_accs.Client_Id)";

}  // namespace

QString TBc_StorFunctions::GetUnitDefCap(int defaultUse) const
{
    return CaptionOfCode(FSession, defaultUse, {394_tag, 401_tag, 3273_tag});
}

QString TBc_StorFunctions::getoperationkindname(int kind, bool checkShowOption) const
{
    if (checkShowOption && !Options().Res_AskFastFoodKind)
        return {};
    const QString caption = CaptionOfCode(FSession, kind, {3039_tag, 2138_tag, 2134_tag});
    return caption.isEmpty() ? FSession.Text(3038_tag) : caption;
}

QString TBc_StorFunctions::GetBarcodeFieldName(int partKind) const
{
    return CaptionOfCode(FSession, partKind,
                         {275_tag,  560_tag,  127_tag, 105_tag, 248_tag,  354_tag, 4800_tag, 3776_tag,
                          3777_tag, 3778_tag, 556_tag, 557_tag, 253_tag,  558_tag, 3773_tag, 3774_tag,
                          566_tag,  506_tag,  508_tag, 509_tag, 3037_tag, 4801_tag});
}

OrderCaption TBc_StorFunctions::GetOrderN(int orderId) const
{
    const TQuery row = Connection().Query(Sql(R"(select concat_ws(' ', {}, {}, {}, Order_id), Order_Type, ortype_io
                                                 from cust_or as document
                                                 join or_type on or_type.Ortype_Id = Order_Type
                                                 {}
                                                 where document.Or_ID = {})",
                                              FSession.NameColumn("Ortype_Name", "Ortype_EName"),
                                              ClientCaption(FSession), FSession.Text(249_tag), ClientJoins, orderId));
    return {row[0].AsString(), row[1].AsInteger(), row[2].AsString()};
}

BillCaption TBc_StorFunctions::GetBillN(int billId, BillCaptionOptions options) const
{
    const Sql number = options.WithClientInfo
                           ? Sql("{}, {}, ' :', bill_tid", FSession.Text(3764_tag), ClientCaption(FSession))
                           : Sql("':', if(R_ID = '', bill_tid, R_ID)");
    const TQuery row = Connection().Query(Sql(R"(select concat_ws('', {}, ' ', {}), BType_iO, Bill_Bonds_ID
                                                 from {} as document
                                                 join bill_type on BType_ID = Bill_Type_ID
                                                 {}
                                                 where document.Bill_ID = {})",
                                              FSession.NameColumn("BType_Name", "BType_EName"), number,
                                              GetPOsBilltblName(options.ABills_UsePOsBills),
                                              SqlIf(options.WithClientInfo, ClientJoins), billId));
    return {row[0].AsString(), row[1].AsInteger(), row[2].AsInteger()};
}

QString TBc_StorFunctions::MakeClientDelivaryAddress(const DeliveryAddress& address)
{
    QStringList parts{address.City, address.Street, address.Region, address.Details};
    parts += address.ClientCustomFieldsVal;
    for (QString& part : parts)
        part = part.trimmed();
    parts.removeAll(QString());
    return parts.join(AddressSeparator);
}

DeliveryAddress TBc_StorFunctions::GetClientDelivaryAddressDetails(const QString& text, int customFieldCount)
{
    QStringList parts = text.split(AddressSeparator);
    for (QString& part : parts)
        part = part.trimmed();
    parts.resize(4 + customFieldCount);
    return {parts[0], parts[1], parts[2], parts[3], parts.mid(4)};
}
