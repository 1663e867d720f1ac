// The row of a cost centre.
#pragma once

#include "platform/DateTime.h"

class Tu_session;

struct CostCentreRow
{
    int CC_Id = 0;
    QString CC_Name = {};
    QString CC_Note = {};
    int CC_Project_ID = 0;
    DateTime CC_CTime = {};
    int CC_UId = 0;
    int per_level = 0;
    int cc_Fatherid = 0;
    QString cc_Code = {};
    QString CC_eName = {};
    QString cc_uuid = {};
    int cc_type = 0;
};

// Keeps the fathers' son counts, and adds a new centre to the lists of the users who may see it.
int insup_acc_costcenter(Tu_session& session, const CostCentreRow& centre);
