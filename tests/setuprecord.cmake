# The installation record, the uninstall and setup's command line (no window).
vornaxel_add_test(NAME setuprecord_tests SOURCES SetupRecordTest.cpp DEPENDS installer_record
    NO_PRETTY_VALUES)

# The installation core under faults (no window): failed copies, unpacking, registration,
# killed runs, user files, overlapping folders, a read-only source.
vornaxel_add_test(NAME setupcore_tests SOURCES SetupCoreTest.cpp DEPENDS installer_core
    NO_PRETTY_VALUES)
