alias ll echo dir @1 /w
ll src more
alias echo echo [x]
echo hi
alias two echo @2-@1
two a "b c" rest
alias a1 a2
alias a2 a1
a1
alias
unalias ll
unalias echo
echo after
ll a
echo $status
