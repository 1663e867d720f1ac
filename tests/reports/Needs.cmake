# The two sweeps run every report, each in several forms, and the agreement of the sold lines builds each of its ledgers
# in ten kinds of books; each is split into parts. The rights sweep gives every report to several clerks and every
# frame each hidden card, and has twice the parts of the sweep.
tarvo_split_test(ReportSweepTest 3)
tarvo_split_test(ReportRightsSweepTest 6)
tarvo_split_test(SoldLinesAgreementTest 4)
