// The tracking server's records (docs/server.md).
#pragma once

// Reads what the records take, and shares out among the accounts the days that servers before kept for all together:
// at the start, so that no call waits for it. Main thread only.
void OpenTrackingLog();
