#include "documents/saving/LineFindings.h"

#include "documents/lines/BillDetail.h"
#include "session/BC_Usersession.h"

bool LineFindings::IsSameLot(const TDc_bill_detail& first, const TDc_bill_detail& second)
{
    return first.Material_ID == second.Material_ID && first.Stor_Id() == second.Stor_Id() &&
           first.Spec() == second.Spec() && first.Sections() == second.Sections();
}

bool LineFindings::Concerns(const TDc_bill_detail& line) const
{
    return line.Material_ID > 0 && (!FSpecialItem || IsSameLot(line, *FSpecialItem));
}

void LineFindings::Add(TDc_bill_detail& line, const LineError& error, const QString& message)
{
    FBill.bill_detailsList->ErrorList.AddError(error.Group, error.Code, error.Text, line);
    FMessages << message;
    if (!FFirstLine)
        FFirstLine = &line;
}

void LineFindings::AddOfMaterial(TDc_bill_detail& line, int group, int code, const QString& text)
{
    Add(line, {group, code, text}, FBill.Session().Text(52_tag) + u' ' + line.Material_AName + u' ' + text);
}

QString LineFindings::Message() const
{
    return FMessages.join(u'\n' + QString(44, u'-') + u'\n');
}

bool LineFindings::Refuse(int code) const
{
    return FMessages.isEmpty() || (!FSpecialItem && FBill.ShowException(Message(), code, FFirstLine));
}

bool LineFindings::Confirm() const
{
    if (FMessages.isEmpty())
        return true;
    if (FSpecialItem || !FBill.DialogMsg(Message() + u'\n' + FBill.Session().Text(3137_tag), false))
        return false;
    FBill.bill_detailsList->ErrorList.Clear();
    return true;
}
