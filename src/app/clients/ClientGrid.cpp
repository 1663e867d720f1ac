#include "app/clients/ClientGrid.h"

#include "app/clients/ClientList.h"
#include "app/shared/Figures.h"
#include "touch/QVForm.h"

#include <QKeyEvent>

ClientGrid::ClientGrid(const Tu_session& session, Form form)
{
    setObjectName("SGrid");
    StyleStringGrid(*this, form == Full);
    Options.RowSelect = true;
    ShowBlankValue = false;
    Col_Name = AddCol({.Name = "colName", .Title = session.Text(220_tag), .Width = form == Full ? 500 : 240});
    Col_Name->WrapText = form == Narrow;
    Col_Balance = AddCol({.Name = "colBalance",
                          .Title = session.Text(82_tag),
                          .Width = 170,
                          .DataType = dtFloat,
                          .Hidden = form == Narrow});
    Col_Balance->DisplayFormat = AmountPicture(session);
    Col_Distance = AddCol({.Name = "colDistance",
                           .Title = session.Text(8727_tag) + u'/' + session.Text(8726_tag),
                           .Width = 170,
                           .DataType = dtFloat});
    Col_Distance->DisplayFormat = "0.000";
    AutoSizeColsToGridWidth();

    OnClickCell.Add([this](int row, int) {
        if (row >= FirstDataRow() && !IsEmpty())
            emit ClientTapped(int(GetRowObject(row)->ID));
    });
}

void ClientGrid::keyPressEvent(QKeyEvent* event)
{
    const int row = Row();
    if (IsEnter(*event) && !IsEmpty() && row >= FirstDataRow()) {
        emit ClientEntered(int(GetRowObject(row)->ID));
        return event->accept();
    }
    TQorvanStringGrid::keyPressEvent(event);
    if (Row() != row && !IsEmpty())
        emit ClientTapped(int(GetRowObject(Row())->ID));
}

void ClientGrid::Fill(const QList<TClient>& clients)
{
    GridUpdate update(*this);
    ClearData(FixedRows() + int(clients.size()));
    for (int index = 0; index < clients.size(); ++index) {
        TQorvanGridRow& row = *GetRowObject(FirstDataRow() + index);
        row.ID = index;
        if (clients[index].TodayVisitId != 0) {
            row.Cell(*Col_Name).SetIcon(pngTruck, isLeft, size32);
            row.SetColor(Look::Mix(Colors().FirstRow, AccentShade(5), 0.3));
        } else if (clients[index].isNext) {
            row.Cell(*Col_Name).SetIcon(pngHighPriority, isLeft, size32);
        }
    }
    UpdateCells(clients);
}

void ClientGrid::UpdateCells(const QList<TClient>& clients)
{
    if (clients.isEmpty())
        return;
    GridUpdate update(*this);
    for (const TQorvanGridRow* row : DataRows()) {
        const TClient& client = clients.at(row->ID);
        SetCells(Col_Name->ColIndex(), row->Row(), client.Name);
        SetFloatCell(Col_Balance->ColIndex(), row->Row(), client.Balance);
        SetCells(Col_Distance->ColIndex(), row->Row(), client.Distance ? FloatToStr(*client.Distance) : QString());
    }
}

void ClientGrid::MarkChosen(int index)
{
    const int row = GetRowByID(index);
    GridColors colors = Colors();
    colors.FoucsedRow = row >= 0 ? PrimaryShade(7) : QColor();
    SetColors(colors);
    if (row >= 0)
        SetRow(row);
}
