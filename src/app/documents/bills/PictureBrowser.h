// A full-screen browser of the materials found on the bill editor's materials page: one material at a time with a
// large picture, beside a strip of small cells. Materials are selected here with unit and amount as on the materials
// page, into the same selection, so that the page's add button adds what was chosen here.
#pragma once

class TBC_bill;
class TBillMatList;
class TDataModule1;
class TFindBillMatList;

// The finder's rows and the selection remain the caller's; a change of amount or unit reaches both. Lay the material
// cells out again afterwards.
void ShowMatImageView(TDataModule1& app, TBC_bill& bill, TFindBillMatList& found, TBillMatList& selection);
