// The migration steps. They are the files of database/company/steps and database/master/steps, built into the program.
#pragma once

#include <QString>
#include <string_view>
#include <vector>

struct MigrationStep
{
    int Id = 0;
    std::string_view Script;
};

struct MigrationPlan
{
    QString RecordTable;  // holds the ids of the completed steps
    std::vector<MigrationStep> Steps;
};

MigrationPlan CompanyPlan();
MigrationPlan MasterPlan();

// This program's version as one rising number: 1.2.3 is 10203.
int ProgramVersionNumber();
