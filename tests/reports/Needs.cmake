# The two sweeps run every report, each in several forms; they are split into three parts that run side by side, so
# that each part keeps well within the timeout.
foreach(sweep IN ITEMS ReportSweepTest ReportRightsSweepTest)
    set_tests_properties(${sweep} PROPERTIES ENVIRONMENT "GTEST_TOTAL_SHARDS=3;GTEST_SHARD_INDEX=0")
    foreach(shard RANGE 1 2)
        add_test(NAME ${sweep}.${shard} COMMAND ${sweep} --gtest_brief=1)
        set_tests_properties(${sweep}.${shard} PROPERTIES LABELS reports TIMEOUT 600
                             ENVIRONMENT "GTEST_TOTAL_SHARDS=3;GTEST_SHARD_INDEX=${shard}")
    endforeach()
endforeach()
