# The two sweeps run every report, each in several forms; they are split into parts that run side by side, so that each
# part keeps well within the timeout on a loaded machine. The rights sweep gives every report to several clerks and
# every frame each hidden card, and has twice the parts.
foreach(sweep_shards IN ITEMS ReportSweepTest:3 ReportRightsSweepTest:6)
    string(REPLACE ":" ";" sweep_shards ${sweep_shards})
    list(GET sweep_shards 0 sweep)
    list(GET sweep_shards 1 shards)
    math(EXPR last "${shards} - 1")
    set_tests_properties(${sweep} PROPERTIES ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=0")
    foreach(shard RANGE 1 ${last})
        add_test(NAME ${sweep}.${shard} COMMAND ${sweep} --gtest_brief=1)
        set_tests_properties(${sweep}.${shard} PROPERTIES LABELS reports TIMEOUT ${TARVO_TEST_TIMEOUT}
                             ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endforeach()
