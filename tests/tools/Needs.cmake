add_dependencies(PrivateDatabaseTest tarvo-db)
