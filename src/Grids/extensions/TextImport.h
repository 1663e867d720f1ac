// Pastes text from other programs or from a file into a grid: the lines are split into fields by a delimiter, and
// the user binds each field to a column of the grid before the values are written.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TQorvanStringGrid;

class Tfrm_GridTextImport : public QDialog
{
    Q_OBJECT
public:
    enum TClipboardSource
    {
        csOther,
        csExcel,
        csWord
    };
    struct TClipboardData
    {
        TClipboardSource Source = csOther;
        QString FilePath;
        QString TextData;
    };

    Tfrm_GridTextImport(TQorvanStringGrid& target, const TClipboardData& data);

    /// A spreadsheet's copy (its comma-separated text and the file that "ObjectLink" names), else the plain text.
    static TClipboardData FromClipboard();

    /// Shows a text of one field straight into the grid, else the wizard. False when nothing was imported.
    bool Run();
    void ImportToGrid();
    void LoadLines(const QStringList& lines);
    void SplitByDelimiter();
    void BuildChainGrid();
    void DiscoverDelimiter();
    void DiscoverChain();
    int ChainedColsCount();
    void DeleteEmptySplitRows();
    void DeleteEmptyChainRows();
    void BindColumn(int chainCol, int targetCol);
    void GoToPage(int page);
    void OpenFile(const QString& path);
    /// The program is active again: on the first page, text copied in the meantime takes the place of the lines.
    void ReadClipboardAgain();

    TQorvanStringGrid& grdOrginData;
    TQorvanStringGrid& grdDelemterGrid;
    TQorvanStringGrid& grdChain;

private:
    QChar Delimiter() const;
    void Finish();
    void ChooseTarget(int chainCol);
    void UpdateNavButtons();

    TQorvanStringGrid& FOrginGrid;
    QStringList FOrginData;
    TClipboardData FClipbrdData;
    QString FClipboardSeen;  ///< The clipboard's text when it was last read.
    bool FDelmiterDiscoverd = false;
    bool FChainDiscoverd = false;
    bool FNoData = true;
    bool FSplitting = false;

    QLabel* FHeader;
    QStackedWidget* FPages;
    QSpinBox* FStartFrom;
    QLabel* FRowsCount;
    QButtonGroup* FDelimiters;
    QLineEdit* FOther;
    QLabel* FChainFile;
    QLabel* FChainRows;
    QCheckBox* FHeaderFirstRow;
    QCheckBox* FAddRows;
    QWidget* FNext;
    QWidget* FPrior;
};

/// The grid's paste of text that is not in the grid's own format.
void ImportClipboardTextToGrid(TQorvanStringGrid& grid);
