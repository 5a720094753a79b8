# Link tests against a pseudo-terminal whose far end the tests drive.
quarix_gtest(test_comm
    SOURCES test_comm.cpp pty_peer.cpp
    LIBS quarix_link
    LABELS "link")
quarix_gtest(test_comm_proc
    SOURCES test_comm_proc.cpp pty_peer.cpp
    LIBS quarix_link Qt6::Test
    LABELS "link")
