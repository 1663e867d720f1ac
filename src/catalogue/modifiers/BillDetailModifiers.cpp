#include "catalogue/modifiers/BillDetailModifiers.h"

#include <QJsonObject>

QString TDC_BillDetailModifier::Caption() const
{
    return Modifier->GetModifierCaption(MOdifierQuestion ? MOdifierQuestion->ModifierTemplateQuestion : nullptr);
}

Extended TDC_BillDetailModifier::Price() const
{
    return MOdifierQuestion ? MOdifierQuestion->ModifierQuestion_price : Modifier->modifier_price;
}

QJsonValue TDC_BillDetailModifier::ToJson() const
{
    return QJsonObject{{"Modifier", Modifier->ToJson()},
                       {"MOdifierQuestion", MOdifierQuestion ? MOdifierQuestion->ToJson() : QJsonValue()}};
}

Extended TDC_BillDetailModifiers::Price() const
{
    Extended total = 0;
    for (const TDC_BillDetailModifier& item : FItems)
        total += item.Price();
    return total;
}

void TDC_BillDetailModifiers::clear()
{
    FItems.clear();
    FNotes.clear();
}

QString TDC_BillDetailModifiers::AsString() const
{
    QStringList parts;
    for (const TDC_BillDetailModifier& item : FItems)
        parts << item.Caption();
    if (!FNotes.isEmpty())
        parts << FNotes;
    return parts.join(u',');
}

void TDC_BillDetailModifiers::SetAsString(const QString& text)
{
    clear();
    if (text.trimmed().isEmpty())
        return;
    QStringList notes;
    for (const QString& part : text.split(u',')) {
        if (const auto choice = FModifierTemplate.FindStringModifier(part))
            ReverIemSelection(*choice);
        else
            notes << part;
    }
    FNotes = notes.join(u',');
}

void TDC_BillDetailModifiers::SetNotes(const QString& text)
{
    QStringList notes;
    for (const QString& part : text.trimmed().replace(u'\n', u',').split(u',')) {
        if (part.trimmed().isEmpty())
            continue;
        const auto choice = FModifierTemplate.FindStringModifier(part.trimmed());
        if (!choice)
            notes << part;
        else if (!IsModifierQuestionSelected(*choice))
            ReverIemSelection(*choice);
    }
    FNotes = notes.join(u',');
}

void TDC_BillDetailModifiers::ReverIemSelection(TDC_BillDetailModifier choice)
{
    if (!choice.Modifier || FItems.removeOne(choice))
        return;
    if (const int index = ModifierIndex(choice.Modifier); index >= 0)
        FItems[index] = choice;
    else
        FItems << choice;
}

void TDC_BillDetailModifiers::SelectModifiers(int modifierId, int answerId)
{
    if (const auto choice = FModifierTemplate.FindModifier(modifierId, answerId)) {
        DeleteItem(*choice);
        ReverIemSelection(*choice);
    }
}

const TDC_BillDetailModifier* TDC_BillDetailModifiers::GetBillDetailModifierItem(const TDC_Modifier* modifier) const
{
    const auto found = std::ranges::find(FItems, modifier, &TDC_BillDetailModifier::Modifier);
    return found == FItems.end() ? nullptr : &*found;
}

const TDC_BillDetailModifier*
TDC_BillDetailModifiers::GetBillDetailModifierQuestionItem(TDC_BillDetailModifier choice) const
{
    return IsModifierQuestionSelected(choice) ? GetBillDetailModifierItem(choice.Modifier) : nullptr;
}

int TDC_BillDetailModifiers::ModifierIndex(const TDC_Modifier* modifier) const
{
    const TDC_BillDetailModifier* item = GetBillDetailModifierItem(modifier);
    return item ? ItemIndex(*item) : -1;
}

void TDC_BillDetailModifiers::DeleteModifier(const TDC_Modifier* modifier)
{
    if (const TDC_BillDetailModifier* item = GetBillDetailModifierItem(modifier))
        DeleteItem(*item);
}

bool TDC_BillDetailModifiers::Move(TDC_BillDetailModifier choice, int step)
{
    const int from = ItemIndex(choice);
    const int to = from + step;
    if (from < 0 || to < 0 || to >= FItems.size())
        return false;
    FItems.swapItemsAt(from, to);
    return true;
}
