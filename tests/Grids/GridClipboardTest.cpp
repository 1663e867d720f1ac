// Copy, cut and paste between grids and other programs, and the text import, driven by keys and fingers.
#include "GridFixture.h"

#include "Grids/extensions/ClipboardReader.h"
#include "Grids/extensions/DelimitedText.h"
#include "Grids/extensions/GridClipboard.h"
#include "Grids/extensions/TextImport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryFile>

namespace {

class GridClipboardTest : public GridFixture
{
protected:
    GridClipboardTest()
    {
        QApplication::clipboard()->clear();
        // A second grid with the columns in another order; "Balance" is matched by its title only.
        window.layout()->addWidget(&other);
        other.AddRowNumCell();
        otherDay = other.AddCol({.Name = "day", .Title = "Day", .DataType = dtDate});
        otherBalance = other.AddCol({.Name = "amount", .Title = "BALANCE", .DataType = dtFloat});
        otherName = other.AddCol({.Name = "name", .Title = "Client"});
        Show();
    }

    void Select(const TQorvanGridCol* from, int fromRow, const TQorvanGridCol* to, int toRow)
    {
        grid.setFocus();
        grid.SetCurrent(from->ColIndex(), fromRow);
        grid.SelectionList().AddRect({from->ColIndex(), fromRow}, {to->ColIndex(), toRow});
    }

    void PasteInto(TQorvanStringGrid& target, const TQorvanGridCol* col, int row)
    {
        target.setFocus();
        target.SetCurrent(col->ColIndex(), row);
        Ui::Press(target, Qt::Key_V, Qt::ControlModifier);
    }

    static QString ClipboardText() { return QApplication::clipboard()->text(); }

    TQorvanStringGrid& other = *new TQorvanStringGrid(&window);
    TQorvanGridCol *otherDay, *otherBalance, *otherName;
};

TEST_F(GridClipboardTest, OwnFormatRoundTripsBetweenGridsByNameOrTitle)
{
    Select(name, 1, day, 2);
    Ui::Press(grid, Qt::Key_C, Qt::ControlModifier);
    const QMimeData& data = *QApplication::clipboard()->mimeData();
    EXPECT_TRUE(data.hasFormat(GridMime::Own));
    EXPECT_TRUE(data.hasFormat("text/html"));

    PasteInto(other, otherName, 1);
    EXPECT_EQ(Shown(otherName), "Omar|adel");
    EXPECT_EQ(other.GetCells(otherDay->ColIndex(), 1), grid.GetCells(day->ColIndex(), 1));
    EXPECT_EQ(other.GetCells(otherDay->ColIndex(), 2), "2025-12-31");
    EXPECT_EQ(other.GetCells(otherBalance->ColIndex(), 1), grid.GetCells(balance->ColIndex(), 1));
    EXPECT_EQ(other.GetCells(otherBalance->ColIndex(), 2), "-40");
    // The source is untouched by a copy, and the paste added the row that it needed.
    EXPECT_EQ(Shown(name), "Omar|adel|Zaid|Basel");
    EXPECT_GE(other.DataRowsCount(), 2);
}

TEST_F(GridClipboardTest, TextKeepsTheLeadingEmptyCellAndHtmlIsEscaped)
{
    name->GetCellObject(3)->SetAsString("<b>Zaid & \"Sons\"</b>");
    // Zaid's balance is empty, so the text of the second line starts with a tab.
    Select(balance, 3, day, 4);
    grid.SelectionList().AddRect({name->ColIndex(), 3}, {name->ColIndex(), 3});
    Ui::Press(grid, Qt::Key_C, Qt::ControlModifier);
    const QString text = ClipboardText();
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toStdString(), "<b>Zaid & \"Sons\"</b>\t\t");
    EXPECT_TRUE(lines[1].startsWith("\t300")) << lines[1].toStdString();

    const QMimeData& data = *QApplication::clipboard()->mimeData();
    const QString html = QString::fromUtf8(data.data("text/html"));
    EXPECT_TRUE(html.contains("&lt;b&gt;Zaid &amp; &quot;Sons&quot;&lt;/b&gt;")) << html.toStdString();
    EXPECT_FALSE(html.contains("<b>Zaid"));

    // The envelope's offsets point at the document within the UTF-8 bytes.
    const QByteArray envelope = data.data(GridMime::HtmlEnvelope);
    const auto offset = [&](const char* key) {
        const qsizetype at = envelope.indexOf(key) + qstrlen(key);
        return envelope.mid(at, 10).toInt();
    };
    EXPECT_TRUE(envelope.mid(offset("StartFragment:")).startsWith("<HTML dir=rtl>"));
    EXPECT_TRUE(envelope.left(offset("EndFragment:")).endsWith("</html>"));
}

TEST_F(GridClipboardTest, WithTheHeadersEveryTitleStandsOverItsColumn)
{
    Select(name, 1, balance, 2);
    const auto copied = [&] {
        Ui::Press(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        return ClipboardText().replace("\r\n", "|").toStdString();
    };
    EXPECT_EQ(copied(), "#\tName\tBalance|1\tOmar\t1250.5|2\tadel\t-40");
    const QString html = QString::fromUtf8(QApplication::clipboard()->mimeData()->data("text/html"));
    EXPECT_TRUE(html.contains(">2</b></font>")) << "the fixed cells show their texts";
    number->SetHidden(true);
    EXPECT_EQ(copied(), "Name\tBalance|Omar\t1250.5|adel\t-40");
}

TEST_F(GridClipboardTest, ThePictureIsOfferedUpToFiveHundredCells)
{
    grid.SelectionList().SelectAllGrid();
    EXPECT_FALSE(TQGClipBrdUtils::SelectionAsBitmap(grid.SelectionList(), true).isNull());
    while (grid.DataRowsCount() < 200)
        AddClient("Client", "1", "2026-01-01");
    grid.SelectionList().Clear();
    grid.SelectionList().AddRect({name->ColIndex(), 1}, {day->ColIndex(), 167});  // 501 cells
    EXPECT_TRUE(TQGClipBrdUtils::SelectionAsBitmap(grid.SelectionList(), true).isNull());
    grid.SelectionList().Clear();
    grid.SelectionList().AddRect({name->ColIndex(), 1}, {day->ColIndex(), 166});
    grid.SelectionList().AddRect({name->ColIndex(), 167}, {balance->ColIndex(), 167});  // 500 cells
    const QImage picture = TQGClipBrdUtils::SelectionAsBitmap(grid.SelectionList(), true);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), name->Width() + balance->Width() + day->Width());
}

TEST_F(GridClipboardTest, SpreadsheetTextPastesWithEmptyCellsAndQuotedLineBreaks)
{
    grid.ClipboardOptions.EnableAdvancePaste = false;
    QApplication::clipboard()->setText("Hana\t\t2026-02-01\r\n\"Two\nlines\"\t7.5\t\r\n");
    PasteInto(grid, name, 2);
    EXPECT_EQ(grid.GetCells(name->ColIndex(), 2), "Hana");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 2), "");
    EXPECT_EQ(grid.GetCells(day->ColIndex(), 2), "2026-02-01");
    EXPECT_EQ(grid.GetCells(name->ColIndex(), 3), "Two\nlines");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 3), "7.5");
    EXPECT_EQ(grid.GetCells(day->ColIndex(), 3), "");
}

TEST_F(GridClipboardTest, ACutLosesNothingWhenItsPasteIsRefusedAndIsPastedOnce)
{
    Select(name, 1, balance, 2);
    Ui::Press(grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Shown(name), "Omar|adel|Zaid|Basel");  // nothing is emptied before the paste

    const int refusal = other.OnBeforePasteTrigger.Add([](GridPasteRequest& request) { request.AllowPaste = false; });
    PasteInto(other, otherName, 1);
    EXPECT_EQ(Shown(name), "Omar|adel|Zaid|Basel");
    EXPECT_EQ(Shown(otherName), "");
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(GridMime::Own));

    other.OnBeforePasteTrigger.Remove(refusal);
    PasteInto(other, otherName, 1);
    EXPECT_EQ(Shown(otherName), "Omar|adel");
    EXPECT_EQ(Shown(name), "||Zaid|Basel");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 1), "");
    EXPECT_FALSE(QApplication::clipboard()->mimeData() &&
                 QApplication::clipboard()->mimeData()->hasFormat(GridMime::Own));
}

TEST_F(GridClipboardTest, AOneColumnCutFallsBackToTheTextItHeld)
{
    other.ClipboardOptions.EnableAdvancePaste = false;
    Select(name, 1, name, 2);
    Ui::Press(grid, Qt::Key_X, Qt::ControlModifier);
    PasteInto(other, otherDay, 1);  // the text goes in from the current cell, whatever its column
    other.SetCurrent(otherName->ColIndex(), 1);
    grid.setFocus();
    EXPECT_EQ(other.GetCells(otherDay->ColIndex(), 1), "");  // "Omar" is no date and is refused
    EXPECT_EQ(Shown(name), "||Zaid|Basel");

    // Into a text column the plain text lands whole.
    Select(name, 3, name, 4);
    Ui::Press(grid, Qt::Key_X, Qt::ControlModifier);
    PasteInto(other, otherName, 1);
    EXPECT_EQ(Shown(otherName), "Zaid|Basel");
    EXPECT_EQ(Shown(name), "|||");
}

TEST_F(GridClipboardTest, AHeldFingerCopiesAndPastes)
{
    const auto hold = [](TQorvanStringGrid& target, QPoint cell, int entry) {
        const QPoint at = target.CellRect(cell.x(), cell.y()).center() - target.viewport()->pos();
        QTest::mousePress(target.viewport(), Qt::LeftButton, {}, at);
        QMenu* menu = Ui::WaitForShown<QMenu>(target, "GridClipboardMenu");
        ASSERT_TRUE(menu);
        QTest::mouseRelease(target.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[entry]).center());
        Ui::Settle();
    };
    Select(name, 1, balance, 1);
    hold(grid, {name->ColIndex(), 1}, 0);
    EXPECT_EQ(ClipboardText().toStdString(), "Omar\t1250.5");
    other.SetCurrent(otherName->ColIndex(), 1);
    hold(other, {otherName->ColIndex(), 1}, 3);
    EXPECT_EQ(Shown(otherName), "Omar");
    EXPECT_EQ(other.GetCells(otherBalance->ColIndex(), 1), "1250.5");
}

TEST(DelimitedText, EveryTabEndsOneFieldAndQuotesHoldWhatTheyHold)
{
    using DelimitedText::SplitLine;
    EXPECT_EQ(SplitLine(u"a\t\tc\t", u'\t'), QStringList({"a", "", "c", ""}));
    EXPECT_EQ(SplitLine(u"\tb", u'\t'), QStringList({"", "b"}));
    EXPECT_EQ(SplitLine(u"a,,\"x,\"\"y\"\"\",d", u','), QStringList({"a", "", "x,\"y\"", "d"}));
    EXPECT_EQ(SplitLine(u"a   b", u' '), QStringList({"a", "b"}));
    EXPECT_EQ(SplitLine(u"a,b", QChar()), QStringList({"a,b"}));
    EXPECT_EQ(DelimitedText::SplitRecords(u"\"1\n2\"\t3\r\n\t\n", u'\t'),
              QList<QStringList>({{"1\n2", "3"}, {"", ""}}));
}

TEST(DelimitedText, TheImportSkipsBlanksAroundFieldsButKeepsAFieldsOwn)
{
    struct Case
    {
        QString Line;
        QChar Delimiter;
        QStringList Fields;
    };
    const QList<Case> cases{
        {" a b ,\"x,\"\"y\"\"\" ,,z,", u',', {"a b ", "x,\"y\"", "", "z", ""}},
        {"\"a\", \"b\"", u',', {"a", "b"}},
        {"\"a\" x,b", u',', {"a", "x", "b"}},
        {"a,  ", u',', {"a", ""}},
        {" a\t\t b \t", u'\t', {"a", "", "b ", ""}},
        {"  a   b  ", u' ', {"a", "b"}},
        {QString::fromLatin1(" a\0b ", 5), QChar(), {QString::fromLatin1(" a\0b ", 5)}},
        {QString::fromLatin1("a\0b", 3), u';', {QString::fromLatin1("a\0b", 3)}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(DelimitedText::SplitLine(test.Line, test.Delimiter), test.Fields) << test.Line.toStdString();
    // The grid's own copies keep their blanks, and a record ends also without a delimiter.
    EXPECT_EQ(DelimitedText::SplitRecords(u" a \t b\n", u'\t'), QList<QStringList>({{" a ", " b"}}));
    EXPECT_EQ(DelimitedText::SplitRecords(QString::fromLatin1("\x04\0\n\0", 4), QChar()),
              QList<QStringList>({QStringList{QString::fromLatin1("\x04\0", 2)}, QStringList{QString(QChar(0))}}));
}

TEST_F(GridClipboardTest, TheWizardFindsTheDelimiterAndBindsTitlesFromTheFirstLine)
{
    QApplication::clipboard()->setText("balance\tName\tnote\n10\tHana\tx\n\t\tonly a note\n20\tRami\t\n");
    grid.SetCurrent(name->ColIndex(), 5);
    AnswerNextDialog([](QDialog& dialog) {
        EXPECT_TRUE(Ui::Find<QRadioButton>(dialog, "rbTab").isChecked());
        Ui::Tap(dialog, "btnFinish");
    });
    const int before = grid.DataRowsCount();
    PasteInto(grid, name, 2);
    EXPECT_EQ(grid.DataRowsCount(), before);
    EXPECT_EQ(grid.GetCells(name->ColIndex(), 2), "Hana");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 2), "10");
    EXPECT_EQ(grid.GetCells(name->ColIndex(), 3), "");  // the empty cells kept their places
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 3), "");
    EXPECT_EQ(grid.GetCells(name->ColIndex(), 4), "Rami");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 4), "20");
}

TEST_F(GridClipboardTest, TheWizardFindsTheCommaBetweenQuotedFieldsThoughTextAfterAQuoteIsAFieldOfItsOwn)
{
    Tfrm_GridTextImport form(grid, {.TextData = "old\n"});
    form.LoadLines({"\"Omar, Jr.\" , 5,\"x\"", "\"Lina\",6,  "});
    TQorvanStringGrid& split = form.grdDelemterGrid;
    ASSERT_EQ(split.ColCount(), 4);
    EXPECT_EQ(split.GetCells(1, 1), "Omar, Jr.");
    EXPECT_EQ(split.GetCells(2, 1), "5");
    EXPECT_EQ(split.GetCells(3, 1), "x");
    EXPECT_EQ(split.GetCells(1, 2), "Lina");
    EXPECT_EQ(split.GetCells(3, 2), "");
    // A delimiter that the text holds is taken in its turn.
    form.LoadLines({"\"a\"\tb,c"});
    EXPECT_TRUE(Ui::Find<QRadioButton>(form, "rbTab").isChecked());
    EXPECT_EQ(split.ColCount(), 3);
    EXPECT_EQ(split.GetCells(2, 1), "b,c");
}

TEST_F(GridClipboardTest, AFileOpenedInTheWizardIsSplitAndBoundAgain)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("Name;Balance\nLina;5\nOmar2;6\n");
    file.close();
    Tfrm_GridTextImport::TClipboardData data{.TextData = "old,1\nold,2\n"};
    Tfrm_GridTextImport form(grid, data);
    form.OpenFile(file.fileName());
    EXPECT_EQ(form.ChainedColsCount(), 2);
    grid.SetCurrent(name->ColIndex(), 1);
    form.ImportToGrid();
    EXPECT_EQ(Shown(name), "Lina|Omar2|Zaid|Basel");
    EXPECT_EQ(grid.GetCells(balance->ColIndex(), 2), "6");
}

TEST_F(GridClipboardTest, AFileIsReadInTheEncodingThatItsByteOrderMarkNames)
{
    const QString text = "الاسم;Balance\nلينا;5\n";
    const QList<QByteArray> files{
        "\xEF\xBB\xBF" + text.toUtf8(),
        text.toUtf8(),
        QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text),
        QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom).encode(text),
    };
    for (const QByteArray& bytes : files) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(bytes);
        file.close();
        Tfrm_GridTextImport form(grid, {.TextData = "old\n"});
        form.OpenFile(file.fileName());
        ASSERT_EQ(form.grdDelemterGrid.DataRowsCount(), 2) << bytes.toHex().toStdString();
        EXPECT_EQ(form.grdDelemterGrid.GetCells(1, form.grdDelemterGrid.FirstDataRow()), "الاسم");
        EXPECT_EQ(form.grdDelemterGrid.GetCells(2, form.grdDelemterGrid.LastDataRow()), "5");
    }
}

TEST_F(GridClipboardTest, TextCopiedWhileTheWizardIsOpenTakesThePlaceOfItsLinesOnTheFirstPage)
{
    QApplication::clipboard()->setText("old,1\n");
    Tfrm_GridTextImport form(grid, {.TextData = "old,1\n"});
    const auto comeBack = [] { emit qApp->applicationStateChanged(Qt::ApplicationActive); };
    comeBack();
    EXPECT_EQ(form.grdOrginData.DataRowsCount(), 1) << "the clipboard did not change";

    QApplication::clipboard()->setText("Name\tBalance\nLina\t5\nOmar2\t6\n");
    comeBack();
    EXPECT_EQ(form.grdOrginData.DataRowsCount(), 3);
    EXPECT_EQ(form.ChainedColsCount(), 2) << "split and bound again";
    grid.SetCurrent(name->ColIndex(), 1);
    form.ImportToGrid();
    EXPECT_EQ(Shown(name), "Lina|Omar2|Zaid|Basel");

    QApplication::clipboard()->clear();
    comeBack();
    EXPECT_EQ(form.grdOrginData.DataRowsCount(), 3) << "an emptied clipboard takes nothing";
    form.GoToPage(1);
    QApplication::clipboard()->setText("x,y\n");
    comeBack();
    EXPECT_EQ(form.grdOrginData.DataRowsCount(), 3) << "only on the first page";
}

TEST_F(GridClipboardTest, TheWizardAddsBelowTheLastRowOnlyWhenAllowed)
{
    grid.KeyEvents.AddOnKeyDown = true;
    Tfrm_GridTextImport form(grid, {.TextData = "Nour\t1\nSami\t2\nTala\t3\n"});
    ASSERT_EQ(form.ChainedColsCount(), 2);
    form.findChild<QCheckBox*>("chkAddRows")->setChecked(true);
    grid.ClipboardOptions.AllowAddRowOnPaste = false;
    grid.SetCurrent(name->ColIndex(), 1);
    form.ImportToGrid();
    // chkAddRows is offered only while rows may be added, so the values go from the current row down.
    EXPECT_EQ(Shown(name), "Nour|Sami|Tala|Basel");
}

TEST(ClipboardReaderTest, MarksAreForgottenWhenTheClipboardChanges)
{
    TQorvanClipboard& reader = ClipboardReader();
    int changes = 0;
    const auto connection = QObject::connect(&reader, &TQorvanClipboard::OnClipboardContentChanged, [&] { ++changes; });
    auto* data = new QMimeData;
    data->setData("CSV", QByteArray("a,b\n\0\0", 6));
    data->setData("text/plain", "plain");
    QApplication::clipboard()->setMimeData(data);
    Ui::Settle();
    EXPECT_EQ(reader.AsText("csv"), "a,b");
    EXPECT_EQ(reader.AsTextPriorty("Nothing", "CSV"), "a,b");
    EXPECT_EQ(reader.AsTextPriorty("Nothing", "Else"), "plain");
    EXPECT_EQ(reader.FindAnyFormat({}), "");
    reader.BookmarkContent("CSV");
    EXPECT_TRUE(reader.isContentBookmarked("CSV"));
    const int before = changes;
    QApplication::clipboard()->setText("new");
    Ui::Settle();
    EXPECT_FALSE(reader.isContentBookmarked("CSV"));
    EXPECT_EQ(changes, before + 1);
    QObject::disconnect(connection);
}

}  // namespace
