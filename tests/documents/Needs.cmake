# The random run of bills goes on under two more seeds, side by side with the first, and under one of them in books
# that post each sale's cost as it is made, where a bill saved before others recosts them.
foreach(seed IN ITEMS 7 1999)
    add_test(NAME BillRandomRunTest.${seed} COMMAND BillRandomRunTest --gtest_brief=1)
    set_tests_properties(BillRandomRunTest.${seed} PROPERTIES LABELS documents TIMEOUT ${TARVO_TEST_TIMEOUT}
                         ENVIRONMENT TARVO_RANDOM_SEED=${seed})
endforeach()
add_test(NAME BillRandomRunTest.continuous COMMAND BillRandomRunTest --gtest_brief=1)
set_tests_properties(BillRandomRunTest.continuous PROPERTIES LABELS documents TIMEOUT ${TARVO_TEST_TIMEOUT}
                     ENVIRONMENT "TARVO_RANDOM_SEED=7;TARVO_RANDOM_BOOKS=continuous;TARVO_RANDOM_RECALC=1")

# And once on tables that charge a tax beside the addition, each bill opened again and saved unchanged, and returns
# that give the VAT back: a seed whose returns of several sales, edited, once moved their lines' shares on that save.
add_test(NAME BillRandomRunTest.tables COMMAND BillRandomRunTest --gtest_brief=1)
set_tests_properties(BillRandomRunTest.tables PROPERTIES LABELS documents TIMEOUT ${TARVO_TEST_TIMEOUT}
                     ENVIRONMENT "TARVO_RANDOM_SEED=13;TARVO_RANDOM_TABLETAX=1;TARVO_RANDOM_RESAVE=1;TARVO_RANDOM_VATRETURNS=1")

# The shares of a bill's lines and the unchanged saves each build many whole ledgers: each is split into parts.
tarvo_split_test(BillLineSharesTest 5)
tarvo_split_test(UnchangedSaveTest 5)
