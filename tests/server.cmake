# The score server's tests run the real program, a PostgreSQL cluster of their own and a browser
# (label server). server_test also runs in the sanitizer build, where it drives a sanitized server.
foreach(t server_test server_replay_test server_faults_test server_page_test)
  if(TEST ${t})
    set_tests_properties(${t} PROPERTIES LABELS server TIMEOUT 600)
  endif()
endforeach()
if(TEST server_test)
  set_tests_properties(server_test PROPERTIES LABELS "server;unit")
endif()
