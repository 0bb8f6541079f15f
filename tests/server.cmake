# The score server's tests run the real program, a PostgreSQL cluster of their own and a browser
# (label server): release builds only, not again under the sanitizers.
foreach(t server_test server_replay_test server_faults_test server_page_test)
  if(TEST ${t})
    set_tests_properties(${t} PROPERTIES LABELS server TIMEOUT 600)
  endif()
endforeach()
