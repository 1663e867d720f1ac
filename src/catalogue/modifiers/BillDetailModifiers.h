// The modifiers chosen on one bill line, in their order, with its free notes. The line stores them as one text: the
// captions and the notes, joined by commas.
#pragma once

#include "catalogue/modifiers/ModifierTemplate.h"

// A modifier is chosen at most once. The items point into the template: clear the list when that is loaded again.
class TDC_BillDetailModifiers
{
public:
    explicit TDC_BillDetailModifiers(const TDC_ModifierTemplate& modifierTemplate) : FModifierTemplate(modifierTemplate)
    {
    }

    const QList<TDC_BillDetailModifier>& Items() const { return FItems; }
    Extended Price() const;
    void clear();

    QString AsString() const;
    // What is no caption of the template becomes a note.
    void SetAsString(const QString& text);
    const QString& Notes() const { return FNotes; }
    // Keeps the items. A caption among the lines or comma parts becomes a choice.
    void SetNotes(const QString& text);

    // Removes that very choice when it is there. Otherwise makes it, in the place of the modifier's present one.
    void ReverIemSelection(TDC_BillDetailModifier choice);
    // Makes the choice in any case. Ids that the template lacks are ignored.
    void SelectModifiers(int modifierId, int answerId);

    // Null or -1 for what is not chosen.
    const TDC_BillDetailModifier* GetBillDetailModifierItem(const TDC_Modifier* modifier) const;
    const TDC_BillDetailModifier* GetBillDetailModifierQuestionItem(TDC_BillDetailModifier choice) const;
    int ModifierIndex(const TDC_Modifier* modifier) const;
    int ItemIndex(TDC_BillDetailModifier choice) const { return int(FItems.indexOf(choice)); }
    bool IsModifierSelected(const TDC_Modifier* modifier) const { return ModifierIndex(modifier) >= 0; }
    bool IsModifierQuestionSelected(TDC_BillDetailModifier choice) const { return FItems.contains(choice); }

    void DeleteItem(TDC_BillDetailModifier choice) { FItems.removeOne(choice); }
    void DeleteModifier(const TDC_Modifier* modifier);
    void DeleteModifierQuestion(TDC_BillDetailModifier choice) { DeleteItem(choice); }
    // False at the end of the list.
    bool moveItemUp(TDC_BillDetailModifier choice) { return Move(choice, -1); }
    bool moveItemDown(TDC_BillDetailModifier choice) { return Move(choice, 1); }

private:
    bool Move(TDC_BillDetailModifier choice, int step);

    const TDC_ModifierTemplate& FModifierTemplate;
    QList<TDC_BillDetailModifier> FItems;
    QString FNotes;
};
