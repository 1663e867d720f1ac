// What a report reads its filled form with. Every value comes out typed, so none can reach a statement unquoted. The
// fallbacks stand for a control that the filled form lacks although the report's form declares it. Reading a name
// that the form never declares is an error (a misspelt name would otherwise read the fallback unnoticed). A frame's
// card that the user may not see reads as UnseenCard (ChosenCards.h), so that it selects nothing.
#pragma once

#include "core/sql/IdList.h"
#include "platform/Numbers.h"
#include "reports/form/JsonHelper.h"

#include <map>
#include <memory>

class TCustomField;
class TQuery;

// What the runs of one form read alike from the company's definitions, kept from one run to the next: the form was
// built on the same definitions.
struct ReportDefinitions
{
    std::shared_ptr<const TQuery> Sections;
    std::map<int, std::shared_ptr<const TCustomField>> CustomFields;
};

class ReportValues
{
public:
    ReportValues(Tu_session& session, const TJsonHelper& json, bool oneValue = false,
                 std::shared_ptr<ReportDefinitions> definitions = nullptr)
        : Session(session), Json(json), OneValue(oneValue),
          FDefinitions(definitions ? std::move(definitions) : std::make_shared<ReportDefinitions>())
    {
    }

    // A frame's id, a list's choice or an integer.
    int Integer(const QString& name, int fallback = 0) const;
    Extended Number(const QString& name, Extended fallback = 0) const;
    bool Flag(const QString& name, bool fallback = false) const;
    // An edit's text, or the text of a frame's record; trimmed.
    QString Text(const QString& name) const;
    // Both are zero while the tick box is off.
    DateTime Date(const QString& name, DateTime fallback = {}) const;
    DateTime Time(const QString& name) const;
    // The values ticked in a list, or the ids of a multi-selection frame or of a hidden text.
    IdList Ids(const QString& name) const;
    // The ids chosen in a frame and in its multi-selection companion, which the form may lack.
    IdList Chosen(const QString& frame, const char* companion = nullptr) const;
    bool IsChecked(const QString& list, int itemValue) const;
    // What a frame carries beside its id, such as a client's sub-account: UnseenCard for a sub-account of a client
    // whom the user may not see, or of another client than the frame's.
    int Extra(const QString& name) const;

    // Raises unless the report's form declares the control.
    const TJsonControl* Declared(const QString& name) const;

    // What several parts of a run read alike (its columns and its statements), read once.
    const TQuery& MaterialSections() const;
    const TCustomField& CustomFields(int cardKind) const;

    Tu_session& Session;
    const TJsonHelper& Json;
    const bool OneValue;  // only one total is wanted

private:
    // The ids of a frame, each card that the user may not see as UnseenCard.
    IdList Seen(const TJsonControl* control, const IdList& ids) const;

    std::shared_ptr<ReportDefinitions> FDefinitions;
};

// The ids chosen in a frame and in its multi-selection companion; either may be null.
IdList GetFrameSelectionIds(const TJsonControl* frame, const TJsonControl* multi);
