// The input for a record of another kind (a client, a currency, a bank ...): a text, a button that empties it and one
// that finds the record. Enter finds too. Changing the text of a found record forgets the record.
#pragma once

#include "app/lookup/Lookup.h"
#include "touch/QVEdit.h"

class TFFind : public TQVEdit
{
    Q_OBJECT

public:
    // Without a caption it takes that of the tag.
    TFFind(TDataModule1& app, int searchTag, const QString& caption = {});

    int FindTag() const { return FFindTag; }
    void SetFindTag(int searchTag);

    const TFindResults& FindResults() const { return FFindResults; }
    int Id() const { return FFindResults.Id; }
    // An id that FindById does not know, 0 included, changes nothing but still raises OnFind.
    void SetId(int id);
    // Shows a record that the caller already has, without an event.
    void SetResults(const TFindResults& results);

    bool DoFind();
    void FillDefault();
    // Without an event.
    void Clear() { SetResults({}); }

    TFindParams FindParams;

signals:
    // After a find, a default, a tap on the emptying button and SetId.
    void OnFind();

private:
    bool Take(const std::optional<TFindResults>& found);

    TDataModule1& FApp;
    int FFindTag = 0;
    TFindResults FFindResults;
};
