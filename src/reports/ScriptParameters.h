// A form's values as script clients and the report server exchange them:
// {"controls": [{"type", "name", "val", "extraval"}]}.
#pragma once

#include <QString>

class TJsonHelper;
class Tu_session;

// Of the visible controls.
QString WriteScriptParameters(const TJsonHelper& form, int reportId);
// Of every control, for a run on the report server.
QString WriteRequestParameters(const TJsonHelper& form);
// An entry that names no control is passed over.
void ReadScriptParameters(const Tu_session& session, const QString& parameters, TJsonHelper& form, int reportId);
