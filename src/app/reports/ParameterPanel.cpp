#include "app/reports/ParameterPanel.h"

#include "app/DataModule.h"
#include "app/home/HomeReports.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Figures.h"
#include "platform/Pictures.h"
#include "reports/form/JsonHelper.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "touch/Touch.h"

namespace {

constexpr int CheckListHeight = 220;

bool IsAboutOneAccount(int reportId)
{
    return reportId == HomeReport::AccountStatement || reportId == HomeReport::ClientBalances;
}

bool IsLookup(const TJsonControl& control, int searchTag)
{
    return control.ControlType == ControlKind::Frame && control.ControlTag == searchTag;
}

// The record that a lookup starts with. One that can be named neither by its id nor by the form is left out, for it
// would filter unseen.
TFindResults DefaultRecord(Tu_session& session, const TJsonControl& frame)
{
    const int id = frame.value().toInt();
    if (const std::optional<TFindResults> known = FindById(session, frame.ControlTag, id))
        return *known;
    const bool isOwnBranch = frame.ControlTag == SearchTag::Branches && id == session.Branch->br_id;
    const QString name = isOwnBranch ? session.Branch->br_name : frame.GetStrVal();
    return id > 0 && !name.isEmpty() ? TFindResults{id, name} : TFindResults();
}

}  // namespace

ParameterPanel::ParameterPanel(TDataModule1& app, const ScreenReport& report, const TJsonHelper& form, int clientId)
    : FApp(app), FReport(report), FClientId(clientId)
{
    setObjectName("ScrollBox");
    for (int index = 0; index < form.CatCount(); ++index) {
        for (const auto& control : form.GetCat(index)->Controls) {
            if (QWidget* input = CreateParamControl(*control, FReport.Shows(control->Controlname)))
                Add(input);
        }
    }
}

void ParameterPanel::ReadParamControls() const
{
    for (const auto& read : FReaders)
        read();
}

QStringList ParameterPanel::DateLines() const
{
    QStringList lines;
    // In the company's form, as the dates of the printed rows under them.
    for (const TQVDateTimePicker* picker : DatePickers) {
        if (picker->dtChecked())
            lines << picker->Caption() + u'|' + FApp.Session.Functions->Date2Str(picker->dtDate());
    }
    return lines;
}

QWidget* ParameterPanel::CreateParamControl(TJsonControl& control, bool shown)
{
    QWidget* input = CreateInput(control, shown);
    if (!input)
        return nullptr;
    if (!shown && !IsLookup(control, SearchTag::Delegates))
        input->hide();
    return Named(control.Controlname, input);
}

QWidget* ParameterPanel::CreateInput(TJsonControl& control, bool shown)
{
    switch (control.ControlType) {
    case ControlKind::Frame:
        return AddFrameParam(control);
    case ControlKind::Combo:
        return AddComboParam(control);
    case ControlKind::MultiCombo:
        return AddCheckListParam(control);
    case ControlKind::Text:
    case ControlKind::Float:
    case ControlKind::Integer:
        return AddEditParam(control);
    case ControlKind::CheckBox:
        return AddCheckBoxParam(control);
    case ControlKind::Date:
    case ControlKind::Time:
        return AddMomentParam(control, shown);
    case ControlKind::Group:
        return AddGroupParam(control);
    default:
        return nullptr;
    }
}

QWidget* ParameterPanel::AddFrameParam(TJsonControl& control)
{
    auto* frame = new TFFind(FApp, control.ControlTag, control.ControlCaption);
    frame->SetResults(DefaultRecord(FApp.Session, control));
    Preset(*frame);
    FReaders << [this, frame, &control] {
        control.SetValue(frame->Id());
        if (frame->FindTag() == SearchTag::Clients)
            FClientId = frame->Id();
    };
    return frame;
}

void ParameterPanel::Preset(TFFind& frame) const
{
    const auto preset = [&](int id, bool locked) {
        frame.Clear();
        frame.SetId(id);
        frame.SetReadOnly(locked);
    };
    const int report = FReport.Id;
    const int tag = frame.FindTag();
    if (tag == SearchTag::Clients && (IsAboutOneAccount(report) || report == ClientTargetsReport))
        preset(FClientId, report == ClientTargetsReport);
    else if (tag == SearchTag::Stores && report == HomeReport::Inventory)
        preset(FApp.Pocket.stor_id, false);
    else if (tag == SearchTag::Delegates && IsAboutOneAccount(report))
        preset(0, true);
    // A delegate's own lines alone are what he sold, never what the store holds, since the goods came in on bills of
    // other people: the stock starts unfiltered, and only one who may see other delegates narrows it.
    else if (tag == SearchTag::Delegates && report == HomeReport::Inventory)
        preset(0, !FApp.Settings.usr_view_delgates_reports);
    else if (tag == SearchTag::Delegates)
        preset(FApp.DelegateId, !FApp.Settings.usr_view_delgates_reports);
}

QWidget* ParameterPanel::AddComboParam(TJsonControl& control)
{
    QStringList names;
    for (const TControlItem& item : std::as_const(control.Items))
        names << item.ItemName;
    auto* list = new TQVComboBox(control.ControlCaption, names, FApp.StyleEdits);
    const auto selected = std::ranges::find(control.Items, true, &TControlItem::Itemselected);
    list->SetItemIndex(selected == control.Items.end() ? 0 : int(selected - control.Items.begin()));
    FReaders << [list, &control] {
        if (list->ItemIndex() >= 0)
            control.SetValue(control.Items.at(list->ItemIndex()).ItemValue);
    };
    return list;
}

QWidget* ParameterPanel::AddCheckListParam(TJsonControl& control)
{
    auto* list = new TQVCheckListBox(control.ControlCaption, FApp.StyleEdits);
    list->setMaximumHeight(CheckListHeight);
    for (const TControlItem& item : std::as_const(control.Items))
        list->AddItem(item.ItemName, item.Itemselected);
    FReaders << [list, &control] {
        IdList values;
        for (const int index : list->CheckedIndexes())
            values << control.Items.at(index).ItemValue;
        control.SetValue(values.ToText());
    };
    return list;
}

QWidget* ParameterPanel::AddEditParam(TJsonControl& control)
{
    const int kind = control.ControlType;
    const TInputType type = kind == ControlKind::Float     ? IT_Float
                            : kind == ControlKind::Integer ? IT_Integer
                                                           : IT_String;
    auto* edit = new TQVEdit(control.ControlCaption, type, FApp.StyleEdits);
    edit->SetText(type == IT_Float ? FloatToStr(control.value().toDouble()) : control.value().toString());
    FReaders << [edit, type, &control] {
        if (type == IT_String)
            control.SetValue(edit->Text());
        else if (type == IT_Float)
            control.SetValue(double(edit->FloatValue()));
        else
            control.SetValue(edit->IntValue());
    };
    return edit;
}

QWidget* ParameterPanel::AddCheckBoxParam(TJsonControl& control)
{
    auto* box = new TQVButton(control.ControlCaption, FApp.StyleCheckBtns);
    box->SetWordWrap(true);
    box->SetChecked(control.value().toBool());
    FReaders << [box, &control] { control.SetValue(box->Checked()); };
    return box;
}

// What is not ticked reads as zero, and so does a date that the user cannot see.
QWidget* ParameterPanel::AddMomentParam(TJsonControl& control, bool shown)
{
    const bool isDate = control.ControlType == ControlKind::Date;
    auto* picker = new TQVDateTimePicker(control.ControlCaption, isDate ? dtkDate : dtkTime, FApp.StyleEdits);
    picker->SetButtonVisible(false);
    picker->SetdtShowCheckBox(true);
    picker->SetdtFormat(isDate ? "dd-MM-yyyy" : "t");
    if (isDate)
        picker->SetMaskDateFormat("dddd dd-MM-yyyy");
    if (!control.ShownMoment().IsZero())
        picker->SetdtDateTime(control.ShownMoment());
    picker->SetdtChecked((shown || !isDate) && !control.value().value<DateTime>().IsZero());
    FReaders << [picker, isDate, &control] {
        control.SetValue(!picker->dtChecked() ? DateTime() : isDate ? picker->dtDate() : picker->dtTime());
    };
    return DatePickers.emplace_back(picker);
}

// The members of a stacked group show when they are listed themselves; those of a pair show with the pair.
QWidget* ParameterPanel::AddGroupParam(TJsonControl& group)
{
    const int style = group.GroupStyle;
    const bool stacked = style == GroupLayout::Stacked || style == GroupLayout::Box;
    if (!stacked && style != GroupLayout::ListAndEdit && style != GroupLayout::EditAndList &&
        style != GroupLayout::TwoEdits)
        return nullptr;

    QBoxLayout* members = stacked ? Column({}) : Row({});
    for (const auto& member : group.SubControls) {
        QWidget* input = CreateParamControl(*member, !stacked || FReport.Shows(member->Controlname));
        if (!input)
            continue;
        // Beside an operator, an amount of 0 sets no condition: it shows as a blank that says so, not as "= 0".
        if (auto* edit = qobject_cast<TQVEdit*>(input); edit && style == GroupLayout::ListAndEdit &&
                                                        member->ControlType == ControlKind::Float &&
                                                        member->value().toDouble() == 0) {
            edit->SetText({});
            edit->SetPlaceholder(FApp.TranslateTag(9438_tag));
        }
        members->addWidget(input, stacked ? 0 : 1);
    }
    return new TQVPanel(members);
}
