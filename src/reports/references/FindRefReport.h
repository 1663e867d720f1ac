// Report 737: the bills that other bills may take over, with their reference state.
#pragma once

struct ReportUnit;

ReportUnit FindRefReport();
