#include "app/shared/Dates.h"

#include "app/DataModule.h"
#include "session/Dc_Functions.h"
#include "touch/dialogs/Messages.h"

bool IsNearToday(DateTime date)
{
    const DateTime today = Today();
    return date.Date() >= today.AddYears(-NearDateYears) && date.Date() <= today.AddYears(NearDateYears);
}

bool KeepDate(const TDataModule1& app, const QString& caption, DateTime date)
{
    return IsNearToday(date) ||
           ShowDialogMsg(DialogKind::Warning, app.Session.Labelled(caption, app.Session.Functions->Date2Str(date)) +
                                                  u'\r' + app.TranslateTag(9547_tag));
}

bool DateToKeep::Keep(const TDataModule1& app, const QString& caption, DateTime date)
{
    if (FKnown != date.Date() && !KeepDate(app, caption, date))
        return false;
    Known(date);
    return true;
}
