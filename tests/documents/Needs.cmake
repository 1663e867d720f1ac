# The random run of bills goes on under two more seeds, side by side with the first.
foreach(seed IN ITEMS 7 1999)
    add_test(NAME BillRandomRunTest.${seed} COMMAND BillRandomRunTest --gtest_brief=1)
    set_tests_properties(BillRandomRunTest.${seed} PROPERTIES LABELS documents TIMEOUT ${TARVO_TEST_TIMEOUT}
                         ENVIRONMENT TARVO_RANDOM_SEED=${seed})
endforeach()
