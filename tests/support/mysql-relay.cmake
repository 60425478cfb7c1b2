# The hostile database stand-in of mysql-relay.py as a test fixture "mysql_relay": started before
# the tests that require it and stopped after them. Its records go to RECORD_DIR; its certificate
# comes from the dev MariaDB's other authority, which the agent's verified modes do not trust.
function(agent_add_mysql_relay_fixture record_dir labels)
    set(script ${CMAKE_SOURCE_DIR}/tests/support/mysql-relay.sh)
    set(tls ${CMAKE_SOURCE_DIR}/dev/run/mariadb/tls)
    add_test(NAME mysql_relay_started
             COMMAND ${script} start ${record_dir} ${tls}/other-authority.pem
                     ${tls}/other-authority-key.pem)
    add_test(NAME mysql_relay_stopped COMMAND ${script} stop ${record_dir})
    set_tests_properties(mysql_relay_started PROPERTIES
        FIXTURES_SETUP mysql_relay LABELS "${labels}" TIMEOUT 120)
    set_tests_properties(mysql_relay_stopped PROPERTIES
        FIXTURES_CLEANUP mysql_relay LABELS "${labels}" TIMEOUT 60)
endfunction()
