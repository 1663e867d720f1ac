// The bill editor's screen. It shows one bill on two pages: the bill itself (header, lines, totals and payment) and
// the materials to pick from. Every figure comes from the bill, which reports its changes through its events.
// The bodies lie by subject: BillEditor.cpp opens and loads, BillLayout.cpp builds the screen, BillPicking.cpp turns
// materials into lines, BillLines.cpp edits the lines and shows the totals, BillSaving.cpp saves, prints and deletes.
#pragma once

#include "Grids/table/GridRow.h"
#include "app/documents/bills/BillDocument.h"
#include "app/documents/bills/BillEditor.h"
#include "app/shared/Dates.h"
#include "core/sql/IdList.h"
#include "documents/finder/MaterialSearch.h"
#include "touch/QVForm.h"

#include <memory>

class QBoxLayout;
struct LineColumn;
class QStackedWidget;
class QTabWidget;
class TBillMatList;
class TBC_MatClass_List;
class TDc_bill_detail;
class LinesSnapshot;
class TFFind;
class TFindBillMatList;
class TfraCustomFields;
class TQorvanGridCol;
class TQorvanStringGrid;
class TQVButton;
class TQVDateTimePicker;
class TQVComboBox;
class TQVEdit;
class TQVImage;
class TQVMemo;
class TQVPanel;
class TFigureTitle;
class TQVToolBar;
class TTochStringGrid;

class TFBill : public TQVForm
{
public:
    enum TMode
    {
        mEdit,
        mInsert,
        mView,
    };

    // Raises 1403 when printing has locked the bill, or another person is editing it. A stored bill opened for a change
    // holds its edit lock while the editor lives.
    TFBill(TDataModule1& app, const BillRequest& request);
    ~TFBill() override;

    BillOutcome Outcome() const { return FOutcome; }
    TBC_bill& Bill() const { return FDocument->Bill; }

    void reject() override;

    // A row of the lines grid, and the line that it shows.
    class TBillRow : public TQorvanGridRow
    {
    public:
        using TQorvanGridRow::TQorvanGridRow;
        TDc_bill_detail* bilItem = nullptr;
    };

protected:
    void InitStyle() override;
    void OrientationChanged(bool landscape) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- Opening and loading (BillEditor.cpp) ----
    void InitBill(const BillRequest& request);
    void LoadStoredBill(const BillRequest& request);
    void FillBillGrid();
    void AddBillRow(TDc_bill_detail& line, int index = -1);
    void ClientFound();
    void InitRefrenseFind();
    void LoadRefrense(int billId);

    // ---- The screen (BillLayout.cpp) ----
    void BuildToolBar();
    QWidget* BuildBillPage();
    QWidget* BuildTotals();
    QWidget* BuildMaterialsPage();
    void InitBillGrid();
    void ApplyLayout();
    void SetViewMode(bool on);
    void SetSumsOpen(bool open);
    // Once the figures are laid out, the summary takes the width that its longest figure needs.
    void FitSumsLater();
    void FitSums();

    // ---- Picking materials (BillPicking.cpp) ----
    void ShowMatsPage(const QString& text);
    void ShowBillPage();
    void InitClasses();
    void LoadSubClasses();
    int GetClassFather(int classId) const;
    void InitClassCell(int index);
    void ClassCellClick(int index);
    bool LoadMats(int classId);
    bool SearchMats();
    void SyncSelectedMats();
    void MatsInitGrid();
    void InitMatCell(int index);
    void MatCellClick(int index);
    void MatsMoveCell(int from, int to);
    void UnselectAllMats();
    // A code taken with Enter or the box's button asks how many on the keypad, which starts at 1; without askAmount
    // one unit is added.
    bool AddByBarcode(const QString& text, bool askAmount = false);
    void AddMatsToBill(TFindBillMatList* finder, TBillMatList* list, bool offers);
    void SetRearranging(bool on);
    TFindBillMatList& Finder();
    MaterialSearch DeviceSearch() const;

    // ---- Lines, totals and payment (BillLines.cpp) ----
    void ShowSums();
    void ShowLinesFigures();
    void BillEvent(void* sender, int eventId);
    void ShowLineEvent(TDc_bill_detail& line, int eventId);
    int RowOfLine(const TDc_bill_detail* line) const;
    void BillGridClickCell(int row, int col);
    void DeleteBillRow(int row);
    bool KeepsSoundFigures(const std::function<void()>& entry, const std::function<void()>& undo);
    void PutBackLines(LinesSnapshot& before);
    void EditLineValue(TDc_bill_detail& line, bool allowed, Tag title, Extended (TDc_bill_detail::*get)() const,
                       void (TDc_bill_detail::*set)(Extended));
    void EditLineUnit(TDc_bill_detail& line);
    void EditLineSpec(TDc_bill_detail& line, int kind);
    void EditLineSn(TDc_bill_detail& line, int row);
    void ConnectHeaderInputs();
    void SetPayKind(BillPayKind kind);
    BillPayKind PayKind() const;

    // ---- Save, print and delete (BillSaving.cpp) ----
    bool SaveBill(bool printAfterSaving);
    void CopyFormToBill();
    bool PrintBill();
    bool DeleteBill();
    bool AddPaperNote();
    bool HasBillRight(int action, bool showMessage = true) const;
    // Whatever the user may change on the bill, as a text: leaving asks first only where it differs from what the
    // editor first showed, since nothing else would be lost.
    QString Contents() const;
    void Finish(bool saved, int billId);
    void BtnSaveBillClick();
    void BtnPrintClick();
    void BtnDelBillClick();

    TDataModule1& FApp;
    std::unique_ptr<BillDocument> FDocument;
    BillOutcome FOutcome;
    bool FBusy = false;  // a second tap finds the editor at work

public:
    TMode Mode = mInsert;
    bool isViewMode = false;
    bool is4Visit = false;
    bool isOrder4Car = false;

private:
    std::unique_ptr<TFindBillMatList> FindBillMatList_Temp;
    std::unique_ptr<TBillMatList> BillMatListTemp;
    std::unique_ptr<TBillMatList> BillMatListOffers;
    IdList RefrensesIds;
    int CurrClassId = 0;
    int SelectedClassId = 0;
    IdList PocketMatList;
    IdList PocketClassList;
    bool CheckOffers = false;
    bool FRearranging = false;
    std::unique_ptr<TBC_MatClass_List> MatClasses;
    QList<int> FMatPosition;  // the cell of each row of the finder
    QList<const LineColumn*> FColumns;
    QList<TQorvanGridCol*> FGridCols;

    // The bill page.
    TQVToolBar* ToolBar = nullptr;
    TQVButton* BtnCancel = nullptr;
    TQVButton* BtnPrint = nullptr;
    TQVButton* BtnDelBill = nullptr;
    TQVButton* BtnSaveBill = nullptr;
    TQVButton* btnKeyboard = nullptr;
    QStackedWidget* PageControl = nullptr;
    QWidget* tshBill = nullptr;
    QWidget* tshMaterials = nullptr;
    TFFind* FindRefrense = nullptr;
    TQVPanel* pnl_BillTool = nullptr;
    TQVDateTimePicker* dtpBillDate = nullptr;
    TFFind* FindClient = nullptr;
    TFFind* FindCostCenter = nullptr;
    TQVPanel* pnlAddMat = nullptr;
    TQVEdit* edtBarcode = nullptr;
    TQVButton* BtnAddMats = nullptr;
    TQVEdit* edtRid = nullptr;
    TQVPanel* pnlBillResults = nullptr;
    TQVPanel* pnlBillSumsTitle = nullptr;
    TQVPanel* FSumsTitle = nullptr;
    TQVButton* btnCloseSumsPanel = nullptr;
    TQVPanel* pnlSpace = nullptr;
    TQVButton* lblBillSumsTitle = nullptr;
    QTabWidget* PCSums = nullptr;
    QWidget* tshBillSums = nullptr;
    QWidget* tshCustomFields = nullptr;
    TfraCustomFields* fraCustomFields = nullptr;
    TQVPanel* pnlBillDetails = nullptr;
    TQorvanStringGrid* SGBill = nullptr;
    TQVPanel* lblNetTotal = nullptr;

    // The totals.
    TQVEdit* edtTotal = nullptr;
    TQVEdit* edtMatsDisc = nullptr;
    TQVEdit* edtBillVat = nullptr;
    TQVComboBox* cbBill_vatstat = nullptr;
    TQVPanel* pnlDisc = nullptr;
    TFigureTitle* lblDiscBase = nullptr;  // what the discount's percent is of
    TQVEdit* edtDisc = nullptr;
    TQVEdit* edtDiscPercent = nullptr;
    TQVEdit* edtAdds = nullptr;
    TQVEdit* edtClear = nullptr;
    TQVPanel* pnlPayMethod = nullptr;
    TQVButton* BtnPayCash = nullptr;
    TQVButton* BtnPayLater = nullptr;
    TQVButton* btnPayPaperNote = nullptr;
    TQVEdit* edtPaymentVal = nullptr;
    TQVEdit* edtRemaining = nullptr;
    TQVMemo* mem_Notes = nullptr;
    TQVPanel* pnl_AmountSum = nullptr;

    // The materials page.
    TQVToolBar* PnlMatsToolBar = nullptr;
    TQVButton* BtnMatsCancel = nullptr;
    TQVButton* BtnAddMatsToBill = nullptr;
    TQVButton* bntImageViewMode = nullptr;
    TQVButton* btnReArrange = nullptr;
    TQVPanel* pnlMats = nullptr;
    TTochStringGrid* TSGMats = nullptr;
    TQVEdit* edtMatSearch = nullptr;
    TQVPanel* pnlClasses = nullptr;
    TTochStringGrid* TSGClasses = nullptr;
    TQVPanel* pnlClassesTool = nullptr;
    TQVButton* btnClassesUp = nullptr;
    TQVButton* btnClassesHome = nullptr;
    TQVButton* btnAllMats = nullptr;
    QBoxLayout* FMaterialsRow = nullptr;

    // The material cell template.
    TQVPanel* pnlMatCell = nullptr;
    TQVImage* imgMatPict = nullptr;
    TQVPanel* lblMatName = nullptr;
    TQVPanel* pnlMatDetails = nullptr;
    TQVPanel* btnPrice = nullptr;
    TQVPanel* btnBalance = nullptr;
    TQVPanel* pnlMatAmount = nullptr;
    // The class cell template.
    TQVPanel* pnlClassCell = nullptr;
    TQVPanel* btnClassCell = nullptr;
    QBoxLayout* FBillRow = nullptr;
    QList<QList<TQVEdit*>> FFigureRows;
    DateToKeep FBillDate;
    QString FShown;
    int FSumsWidth = 0;
    bool FFitPending = false;
};
