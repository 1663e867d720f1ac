#include "app/shared/Failures.h"

#include "app/DataModule.h"
#include "core/QorvanConnection.h"
#include "migration/Migration.h"

QString FailureText(TDataModule1& app, const Exception& failure)
{
    if (dynamic_cast<const EDatabaseError*>(&failure) == nullptr)
        return failure.Message();
    try {
        if (IsUpdatedByNewerProgram(*app.Session.Connection))
            return app.TranslateTag(7243_tag);
    } catch (const EDatabaseError&) {
        // The database cannot say: its own error stands.
    }
    return failure.Message();
}
