add_dependencies(TrackingTest tarvo-server tarvo-browser)
