foreach f (name* *.txt)
  echo file $f
end
foreach f ( * )
  echo all $f
end
echo *.txt sub\*.c sub/*.C
echo *.xyz "*.txt" name?0
ls *.c | sort
echo a     b
