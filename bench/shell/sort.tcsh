cat big.txt | sort > sorted.txt
