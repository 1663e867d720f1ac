add_dependencies(TrackingTest tarvo-server tarvo-browser)

if(TARVO_SANITIZE)
    # The web engine's own code frees some objects through a base class of another size, and keeps some to the end.
    set_tests_properties(TrackingTest PROPERTIES ENVIRONMENT
        "ASAN_OPTIONS=new_delete_type_mismatch=0;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/WebEngine.supp")
endif()
