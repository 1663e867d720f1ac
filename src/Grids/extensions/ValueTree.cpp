#include "Grids/extensions/ValueTree.h"

#include "Grids/table/GridCol.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"
#include "core/ui/Look.h"
#include "platform/Pictures.h"

namespace {

constexpr int EntryRole = Qt::UserRole;

bool FiltersByNumber(const TQorvanGridCol& col)
{
    return col.IsNumeric() || col.DataType() == dtDate || col.DataType() == dtTime;
}

// The whole line is the finger's target, so the tree toggles the nodes itself; a parent follows its children.
QTreeWidgetItem* Node(const QString& text)
{
    auto* node = new QTreeWidgetItem({text.isEmpty() ? QString("—") : Look::KeepNumbersLeftToRight(text)});
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsAutoTristate);
    node->setCheckState(0, Qt::Unchecked);
    node->setSizeHint(0, {0, Look::TouchTarget});
    return node;
}

}  // namespace

GridValueTree::GridValueTree()
{
    setObjectName("TreeFilterItems");
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    setIndentation(40);
    setSelectionMode(NoSelection);
    PrepareGridList(*this);
    connect(this, &QTreeWidget::itemClicked, this, &GridValueTree::ToggleNode);
}

void GridValueTree::Load(const TQorvanGridCol& col)
{
    FEntries.clear();
    const bool byNumber = FiltersByNumber(col);
    for (const GridColValue& value : col.Values()) {
        const QString& stored = value.Rows.front()->Text(col);
        const std::optional<Extended> number = byNumber ? col.Value(stored) : std::nullopt;
        // Dates that came as text keep their text, which is what their cells show.
        const bool exact = number && col.Format(col.TextOf(*number)) == col.Format(stored);
        FEntries.push_back({value.Text, exact ? GridFilterValue(*number) : stored});
    }
    FEntries.push_back({});
    TickFilteredValues(col);
    if (col.DataType() == dtDate)
        BuildDateTree(col);
    else
        Search({});
}

void GridValueTree::TickFilteredValues(const TQorvanGridCol& col)
{
    std::set<GridFilterValue> picked;
    for (const TQorvanGridFilterObj& condition : col.FilterList)
        if (condition.IsQuickFilter)
            picked.insert(condition.FilterValue);
    for (TQuickFilterVal& entry : FEntries)
        entry.IsFilterd = picked.erase(entry.Value) > 0;
}

QTreeWidgetItem* GridValueTree::ValueNode(int entry, const QString& text) const
{
    QTreeWidgetItem* node = Node(text);
    node->setData(0, EntryRole, entry);
    node->setCheckState(0, FEntries[entry].IsFilterd ? Qt::Checked : Qt::Unchecked);
    return node;
}

void GridValueTree::Search(const QString& text)
{
    const QString wanted = text.trimmed();
    QList<QTreeWidgetItem*> matches;
    QList<QTreeWidgetItem*> roots;
    for (int entry = 0; entry < std::ssize(FEntries); ++entry) {
        if (!wanted.isEmpty() && FEntries[entry].Text.contains(wanted, Qt::CaseInsensitive))
            matches << ValueNode(entry, FEntries[entry].Text);
        else if (wanted.isEmpty() || FEntries[entry].IsFilterd)
            roots << ValueNode(entry, FEntries[entry].Text);
    }
    if (!wanted.isEmpty()) {
        roots.prepend(Node(TAccProcs::Labelled(TAccProcs::TranslateLang(2697_tag), wanted)));
        roots.front()->addChildren(matches);
    }
    clear();
    setRootIsDecorated(false);
    addTopLevelItems(roots);
    if (!wanted.isEmpty())
        roots.front()->setExpanded(true);
}

// The entries come in the order of their days. Blank cells, and texts that are no date, stand apart from the years.
void GridValueTree::BuildDateTree(const TQorvanGridCol& col)
{
    clear();
    setRootIsDecorated(true);
    QTreeWidgetItem* year = nullptr;
    QTreeWidgetItem* month = nullptr;
    DateTime previous;
    for (int entry = 0; entry < std::ssize(FEntries); ++entry) {
        const GridFilterValue& value = FEntries[entry].Value;
        const auto days = value.index() == 0 ? col.Value(std::get<QString>(value)) : std::get<Extended>(value);
        if (!days) {
            insertTopLevelItem(0, ValueNode(entry, FEntries[entry].Text));
            continue;
        }
        const DateTime day = DateTime::FromDays(double(*days));
        const bool newYear = !year || day.Year() != previous.Year();
        if (newYear)
            addTopLevelItem(year = Node(QString::number(day.Year())));
        if (newYear || day.Month() != previous.Month())
            year->addChild(month = Node(FormatDateTime("mmmm", day, locale())));
        month->addChild(ValueNode(entry, QString::number(day.Day())));
        previous = day;
    }
    if (year)
        year->setExpanded(true);
}

void GridValueTree::ToggleNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    node->setCheckState(0, node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    NoteTicks(*node);
    emit TicksChanged();
}

void GridValueTree::NoteTicks(const QTreeWidgetItem& node)
{
    if (const QVariant entry = node.data(0, EntryRole); entry.isValid())
        FEntries[entry.toInt()].IsFilterd = node.checkState(0) == Qt::Checked;
    for (int child = 0; child < node.childCount(); ++child)
        NoteTicks(*node.child(child));
}

std::vector<GridFilterValue> GridValueTree::TickedValues() const
{
    std::vector<GridFilterValue> values;
    for (const TQuickFilterVal& entry : FEntries)
        if (entry.IsFilterd)
            values.push_back(entry.Value);
    return values;
}

void GridValueTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
        ToggleNode(currentItem());
    else
        QTreeWidget::keyPressEvent(event);
}
