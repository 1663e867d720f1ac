// One input for each custom field of a card or a document.
#pragma once

#include "session/records/CustomFields.h"
#include "touch/QVPanel.h"

class TDataModule1;
class TQVScrollBox;

class TfraCustomFields : public TQVPanel
{
    Q_OBJECT

public:
    // A host that names the frame itself, as a tab does, leaves the title out.
    explicit TfraCustomFields(TDataModule1& app, bool withTitle = true);

    // The values are in the order of the definitions.
    void SetFields(const TCustomField& fields, const StrArray& values);
    // Sizes the values to the definitions. That of a field without an input stays as it is.
    void GetValues(StrArray& values) const;

private:
    TDataModule1& FApp;
    TQVScrollBox* ScrollBox;
    QList<std::function<QString()>> FReaders;  // empty for a field without an input
};
