# The installation record, the uninstall and setup's command line (no window).
vornaxel_add_test(NAME setuprecord_tests SOURCES SetupRecordTest.cpp DEPENDS installer_record
    NO_PRETTY_VALUES)
