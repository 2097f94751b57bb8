# The checks of the build's settings. Each folder checks the settings it
# defines while it is configured; what is wrong is gathered and named
# together, once each, when configuring ends (melvane_report_setting_problems),
# so that one run shows everything to mend.

# Records that a setting is wrong, with the texts, joined, saying what and why
# (without ";", which would split them).
function(melvane_setting_problem)
  string(JOIN "" text ${ARGV})
  set_property(GLOBAL APPEND PROPERTY MELVANE_SETTING_PROBLEMS "${text}")
endfunction()

# A release whose SETTING still holds the made-up value of the tests and
# trials (VALUE equal to PLACEHOLDER) is refused.
function(melvane_refuse_placeholder setting value placeholder)
  if(MELVANE_RELEASE AND "${value}" STREQUAL "${placeholder}")
    melvane_setting_problem("${setting} still holds the made-up value of the tests and trials, "
                            "a release needs the bank's own")
  endif()
endfunction()

# Stops the configuration when any setting was found wrong.
function(melvane_report_setting_problems)
  get_property(problems GLOBAL PROPERTY MELVANE_SETTING_PROBLEMS)
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "These settings are wrong:\n  ${text}")
  endif()
endfunction()
