#include "core/RepVariables.h"

#include "core/QorvanGlobalProcs.h"
#include "platform/Exception.h"
#include "platform/Pictures.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QStringList ValueTypeNames{"vtInteger",  "vtFloat", "vtString",  "vtDate",   "vtTime",
                                 "vtDateTime", "vtBlob",  "vtVariant", "vtboolean"};
const QStringList DefShowNames{"dsNone", "dsReportTitle", "dsReportFooter", "dsAutoReportTitle", "dsAutoReportFooter"};
const QStringList AlignmentNames{"taLeftJustify", "taRightJustify", "taCenter"};

template <class Enum>
void ReadEnum(const QJsonObject& json, const QString& key, const QStringList& names, Enum& value)
{
    if (const qsizetype index = names.indexOf(JsonGetStr(json, key)); index >= 0)
        value = Enum(index);
}

}  // namespace

RepValue::RepValue(qint64 number) : Text(QString::number(number)), ValueType(vtInteger) {}

RepValue::RepValue(Extended number) : Text(FloatToStr(number)), ValueType(vtFloat) {}

RepValue::RepValue(QDate date) : Text(DateToStr(DateTime(date))), ValueType(vtDate) {}

RepValue::RepValue(QTime time)
    : Text(TimeToStr(DateTime::FromTime(time.hour(), time.minute(), time.second()))), ValueType(vtTime)
{
}

RepValue::RepValue(const QDateTime& moment) : Text(DateTimeToStr(DateTime(moment))), ValueType(vtDateTime) {}

qint64 RepValue::AsInteger() const
{
    bool valid = false;
    const qint64 number = Text.toLongLong(&valid);
    if (!valid)
        throw EConvertError(QString("'%1' is not a valid integer value").arg(Text));
    return number;
}

Extended RepValue::AsFloat() const
{
    if (const auto number = TryStrToFloat(Text))
        return *number;
    throw EConvertError(QString("'%1' is not a valid floating point value").arg(Text));
}

DateTime RepValue::AsDate() const
{
    return StrToDate(Text);
}

DateTime RepValue::AsTime() const
{
    return StrToTime(Text);
}

DateTime RepValue::AsDateTime() const
{
    return StrToDateTime(Text).Date();
}

QVariant RepValue::AsVar() const
{
    switch (ValueType) {
    case vtInteger:
        return AsInteger();
    case vtFloat:
        return double(AsFloat());
    case vtDate:
        return AsDate().Days();
    case vtTime:
        return AsTime().Days();
    case vtDateTime:
        return StrToDateTime(Text).ToQDateTime();
    default:
        return Text;
    }
}

bool RepValue::IsEmpty() const
{
    switch (ValueType) {
    case vtInteger:
    case vtFloat:
        return AsFloat() == 0;
    case vtString:
        return Text.isEmpty();
    case vtDate:
    case vtTime:
    case vtDateTime:
        return StrToDateTime(Text).IsZero();
    default:
        return false;
    }
}

TQorvanRepVariables::TQorvanRepVariables(TQorvanRepVariable* owner) : FOwner(owner) {}

TQorvanRepVariables::~TQorvanRepVariables() = default;

TQorvanRepVariable& TQorvanRepVariables::AddVar(const QString& name, const QString& caption, const RepValue& value,
                                                const RepVariableDisplay& display, TQorvanRepVariable* parent)
{
    if (!parent && !FCurrParent)
        throw Exception("No catergoy variable is selected");
    TQorvanRepVariable& variable = Add(name, caption, parent);
    variable.Value = value;
    variable.Display = display;
    return variable;
}

TQorvanRepVariable& TQorvanRepVariables::AddParentVar(const QString& name, const QString& caption,
                                                      TQorvanRepVariable* parent)
{
    FCurrParent = &Add(name, caption, parent);
    return *FCurrParent;
}

TQorvanRepVariable& TQorvanRepVariables::Add(const QString& name, const QString& caption, TQorvanRepVariable* parent)
{
    if (!parent)
        parent = FCurrParent;
    TQorvanRepVariables& list = parent ? parent->ChildVars : *this;
    CheckNameIsFree(name);
    list.CheckNameIsFree(name);
    TQorvanRepVariable& variable = list.Adopt(std::unique_ptr<TQorvanRepVariable>(new TQorvanRepVariable));
    variable.Name = name;
    variable.Caption = caption;
    return variable;
}

TQorvanRepVariable& TQorvanRepVariables::Adopt(std::unique_ptr<TQorvanRepVariable> variable)
{
    variable->FList = this;
    return *FVariables.emplace_back(std::move(variable));
}

void TQorvanRepVariables::CheckNameIsFree(const QString& name) const
{
    if (Find(name))
        throw Exception("Variable already exists");
}

void TQorvanRepVariables::UpParent()
{
    if (FCurrParent)
        FCurrParent = FCurrParent->Parent();
}

void TQorvanRepVariables::Clear()
{
    FCurrParent = nullptr;
    FVariables.clear();
}

TQorvanRepVariable* TQorvanRepVariables::Find(const QString& name) const
{
    for (const auto& variable : FVariables)
        if (variable->Name.compare(name, Qt::CaseInsensitive) == 0)
            return variable.get();
    return nullptr;
}

TQorvanRepVariable* TQorvanRepVariables::GetVarByID(int index) const
{
    return index >= 0 && index < Count() ? FVariables[index].get() : nullptr;
}

TQorvanRepVariable* TQorvanRepVariables::GetVarByName(const QString& path) const
{
    TQorvanRepVariable* first = Find(path.section(u'.', 0, 0));
    const QString rest = path.section(u'.', 1);
    if (!first || rest.isEmpty())
        return first;
    if (first->ChildVars.Count() > 0)
        return first->ChildVars.GetVarByName(rest);
    return first->Name.compare(rest, Qt::CaseInsensitive) == 0 ? first : nullptr;
}

TQorvanRepVariable* TQorvanRepVariables::GetVarByCaption(const QString& caption) const
{
    for (const auto& variable : FVariables)
        if (variable->ChildVars.Count() == 0 && variable->Caption == caption)
            return variable.get();
    for (const auto& variable : FVariables)
        if (TQorvanRepVariable* found = variable->ChildVars.GetVarByCaption(caption))
            return found;
    return nullptr;
}

QList<TQorvanRepVariable*> TQorvanRepVariables::AllVars() const
{
    QList<TQorvanRepVariable*> leaves;
    for (const auto& variable : FVariables) {
        if (variable->ChildVars.Count() == 0)
            leaves << variable.get();
        leaves << variable->ChildVars.AllVars();
    }
    return leaves;
}

QJsonArray TQorvanRepVariables::AsJson() const
{
    QJsonArray json;
    for (const auto& variable : FVariables)
        json.append(variable->AsJson());
    return json;
}

void TQorvanRepVariables::SetAsJson(const QJsonArray& json)
{
    Clear();
    for (const QJsonValue& element : json)
        Adopt(std::unique_ptr<TQorvanRepVariable>(new TQorvanRepVariable)).SetAsJson(element.toObject());
}

void TQorvanRepVariable::SetParent(TQorvanRepVariable& parent)
{
    if (&parent == Parent())
        return;
    for (const TQorvanRepVariable* above = &parent; above; above = above->Parent())
        if (above == this)
            throw Exception("A variable cannot be placed under itself");
    parent.ChildVars.CheckNameIsFree(Name);

    auto& siblings = FList->FVariables;
    parent.ChildVars.Adopt(std::move(*std::ranges::find(siblings, this, &std::unique_ptr<TQorvanRepVariable>::get)));
    std::erase(siblings, nullptr);
}

QString TQorvanRepVariable::FullName() const
{
    return Parent() ? Parent()->FullName() + '.' + Name : Name;
}

QString TQorvanRepVariable::FullCaption() const
{
    return Parent() ? Parent()->FullCaption() + " - " + Caption : Caption;
}

QJsonObject TQorvanRepVariable::AsJson() const
{
    QJsonObject json{{"Name", Name},
                     {"Hint", Hint},
                     {"Caption", Caption},
                     {"Val", Value.Text},
                     {"ValueType", ValueTypeNames[Value.ValueType]},
                     {"DefWidth", Display.DefWidth},
                     {"DefAddSize", Display.DefAddSize},
                     {"DefGroupNo", Display.DefGroupNo},
                     {"DefColor", Display.DefColor},
                     {"DefIsBold", Display.DefIsBold},
                     {"DefShowTitle", Display.DefShowTitle},
                     {"DefShow", DefShowNames[Display.DefShow]},
                     {"DefShowAlignment", AlignmentNames[int(Display.DefShowAlignment)]}};
    if (Parent())
        json["ParentFullName"] = Parent()->FullName();
    if (ChildVars.Count() > 0)
        json["ChildrenVars"] = ChildVars.AsJson();
    return json;
}

void TQorvanRepVariable::SetAsJson(const QJsonObject& json)
{
    JsonReadStr(json, "Name", Name);
    JsonReadStr(json, "Hint", Hint);
    JsonReadStr(json, "Caption", Caption);
    JsonReadStr(json, "Val", Value.Text);
    ReadEnum(json, "ValueType", ValueTypeNames, Value.ValueType);
    JsonReadInt(json, "DefWidth", Display.DefWidth);
    JsonReadInt(json, "DefAddSize", Display.DefAddSize);
    JsonReadInt(json, "DefGroupNo", Display.DefGroupNo);
    JsonReadInt(json, "DefColor", Display.DefColor);
    Display.DefIsBold = JsonGetBool(json, "DefIsBold", Display.DefIsBold);
    Display.DefShowTitle = JsonGetBool(json, "DefShowTitle", Display.DefShowTitle);
    ReadEnum(json, "DefShow", DefShowNames, Display.DefShow);
    ReadEnum(json, "DefShowAlignment", AlignmentNames, Display.DefShowAlignment);
    if (json.contains("ChildrenVars"))
        ChildVars.SetAsJson(json["ChildrenVars"].toArray());
}
